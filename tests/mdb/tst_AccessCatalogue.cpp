// Reading the Windows program's catalogue from its Access file: the content and order of a
// real file (as catalogue.expected.json gives it), the files of other programs with the
// reason, and hostile files made here from the real one, which are refused without a crash.

#include "mdb/AccessCatalogue.h"
#include "mdb/JetText.h"
#include "util/TestData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>

using namespace vormid::mdb;
using Kind = AccessError::Kind;

// Lets Kind be a column of refusesHostileFiles through addColumn and QFETCH. The macro specialises
// a Qt template, so it stands outside every namespace block.
Q_DECLARE_METATYPE(AccessError::Kind)

namespace {

// VORMID_MDB_FIXTURES has to be a string literal, because it is joined with the slash at compile
// time.
QString fixture(const char* name)
{
    return QStringLiteral(VORMID_MDB_FIXTURES "/") + QLatin1String(name);
}

// Stops the whole run with qFatal when the file cannot be opened: QVERIFY returns without a value,
// so it cannot be used in a function that returns bytes.
QByteArray fixtureBytes(const char* name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", name);
    return file.readAll();
}

// The page that holds the first row of a table, found by a text stored in it.
qsizetype pageHolding(const QByteArray& file, const QString& text)
{
    // The file keeps such text as little-endian UTF-16, two bytes a character, so the search
    // matches on a little-endian machine. Text stored in Jet's compressed form would not be found
    // this way.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const qsizetype at = file.indexOf(utf16);
    // Integer division turns the offset into a page number: text two and a half pages in is on
    // page 2. Not found stays -1, which the caller has to check before it uses the number as an
    // offset.
    return at < 0 ? -1 : at / kJet4PageSize;
}

} // namespace

// Expectations come from three places: a JSON file beside the real catalogue, data rows that name
// the fragments or the kind of a refusal, and totals written in the code. The damaged files are
// made in memory from catalogue.mdb, so a change to that fixture reaches most of these tests.
class tst_AccessCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheCatalogueAsStored();
    void readsAnEmptyCatalogue();
    void refusesOtherProgramsFiles_data();
    void refusesOtherProgramsFiles();
    void refusesHostileFiles_data();
    void refusesHostileFiles();
    void missingFileInTheUsersWords();
    void damagedBytesNeverCrash();
    void decodesJetText_data();
    void decodesJetText();
};

// Walks templates, categories and fields by index beside the JSON, so the order is checked
// together with the content. Each size is compared before its loop: QCOMPARE leaves the function
// on a mismatch, and the indexes stay within the lists read.
void tst_AccessCatalogue::readsTheCatalogueAsStored()
{
    QFile json(fixture("catalogue.expected.json"));
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonArray expected = QJsonDocument::fromJson(json.readAll()).object().value(QStringLiteral("templates")).toArray();
    // JSON that does not parse gives an empty array without an error, so it is caught here and not
    // as a puzzling difference in size.
    QVERIFY(!expected.isEmpty());

    const AccessCatalogue catalogue = readAccessCatalogue(fixture("catalogue.mdb"));
    QCOMPARE(catalogue.templates.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonObject want = expected[i].toObject();
        const AccessTemplate& got = catalogue.templates[i];
        QCOMPARE(got.id, want[QStringLiteral("id")].toInteger());
        QCOMPARE(got.name, want[QStringLiteral("name")].toString());
        // Line breaks as LF; everything else exactly as stored.
        QCOMPARE(got.description, want[QStringLiteral("description")].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(got.kind, want[QStringLiteral("kind")].toString());
        const QJsonArray categories = want[QStringLiteral("categories")].toArray();
        QCOMPARE(got.categories.size(), categories.size());
        for (qsizetype c = 0; c < categories.size(); ++c) {
            const QJsonObject category = categories[c].toObject();
            QCOMPARE(got.categories[c].id, category[QStringLiteral("id")].toInteger());
            QCOMPARE(got.categories[c].name, category[QStringLiteral("name")].toString());
            const QJsonArray fields = category[QStringLiteral("fields")].toArray();
            QCOMPARE(got.categories[c].fields.size(), fields.size());
            for (qsizetype f = 0; f < fields.size(); ++f) {
                QCOMPARE(got.categories[c].fields[f].name, fields[f].toObject()[QStringLiteral("name")].toString());
                QCOMPARE(got.categories[c].fields[f].type, fields[f].toObject()[QStringLiteral("type")].toString());
            }
        }
    }
    // The two-line description came over with its break, and the long one whole.
    QVERIFY(catalogue.templates[0].description.contains(QLatin1Char('\n')));
    // A break left as CR LF would satisfy the check above as well; only the absence of CR shows
    // that it was converted.
    QVERIFY(!catalogue.templates[0].description.contains(QLatin1Char('\r')));
    // Written out and not counted from the JSON, so these totals have to be changed by hand along
    // with the fixture.
    QCOMPARE(catalogue.categoryCount(), 17);
    QCOMPARE(catalogue.fieldCount(), 42);
    QCOMPARE(catalogue.orphanCategories, 0);

    // The same from the file's bytes.
    QCOMPARE(readAccessCatalogue(QByteArrayView(fixtureBytes("catalogue.mdb"))).fieldCount(), 42);
}

void tst_AccessCatalogue::readsAnEmptyCatalogue()
{
    const AccessCatalogue catalogue = readAccessCatalogue(fixture("empty.mdb"));
    QVERIFY(catalogue.templates.isEmpty());
    // Has no result to compare: a refusal would come as an AccessError, which fails the test when
    // it escapes. A catalogue without rows must pass as one of ours.
    checkAccessCatalogue(fixture("empty.mdb"));
}

void tst_AccessCatalogue::refusesOtherProgramsFiles_data()
{
    // Each fragment must occur in the reason, so a row with several of them requires one message
    // to name every missing part, not just the first.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("another program's tables") << fixture("foreign.mdb")
                                              << QStringList{"«inform_examp»", "«categories»", "«poles»"};
    QTest::newRow("a table missing") << fixture("partial.mdb") << QStringList{"нет таблицы «poles»"};
    QTest::newRow("columns missing") << fixture("wrong-columns.mdb")
                                     << QStringList{"«inform_examp» нет столбца «name_examp»", "«poles» нет столбца «type_pole»"};
}

void tst_AccessCatalogue::refusesOtherProgramsFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, named);
    // Both ways in must refuse alike: false only checks the file, true reads its rows too.
    for (const bool rows : {false, true}) {
        try {
            // The cast gives both branches of the conditional the type void; without it they would
            // not agree.
            rows ? void(readAccessCatalogue(file)) : checkAccessCatalogue(file);
            QFAIL("read");
        } catch (const AccessError& e) {
            QCOMPARE(e.kind(), Kind::Foreign);
            for (const QString& part : named)
                QVERIFY2(e.reason().contains(part), qPrintable(e.reason()));
            // The full message names the file as well, which the reason alone is not asked to do.
            QVERIFY2(QString::fromUtf8(e.what()).contains(file), e.what());
        }
    }
}

void tst_AccessCatalogue::refusesHostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    const QByteArray real = fixtureBytes("catalogue.mdb");
    // Each row changes its own copy, so the damage of one never reaches the next.
    const auto changed = [&real](const std::function<void(QByteArray&)>& change) {
        QByteArray bytes = real;
        change(bytes);
        return bytes;
    };
    QTest::newRow("empty") << QByteArray() << Kind::NotAccess;
    // 27 bytes in UTF-8, 500 times over, make 13500: longer than a page, so the content has to
    // give it away and not a short length.
    QTest::newRow("text") << QByteArray("Устав;Договор\r\n").repeated(500) << Kind::NotAccess;
    // The sixteenth byte is the zero that ends SQLite's signature, hence the explicit length. The
    // rest of the file is still the Access one.
    QTest::newRow("SQLite") << changed([](QByteArray& b) { b.replace(0, 16, QByteArray("SQLite format 3\0", 16)); })
                            << Kind::NotAccess;
    QTest::newRow("truncated within a page") << real.left(real.size() - 1000) << Kind::Damaged;
    // Worked out from left to right, the division drops any remainder, so the cut falls on a page
    // boundary: 101 pages would leave 50. The row above covers a cut inside a page.
    QTest::newRow("truncated to half its pages") << real.left(real.size() / kJet4PageSize / 2 * kJet4PageSize)
                                                 << Kind::Damaged;
    QTest::newRow("first page only") << real.left(kJet4PageSize) << Kind::Damaged;
    // The header keeps the database key RC4-encoded: a bit flipped there is a key.
    QTest::newRow("encrypted") << changed([](QByteArray& b) { b[0x3E] = char(b[0x3E] ^ 0x01); }) << Kind::Encrypted;
    QTest::newRow("accdb") << changed([](QByteArray& b) {
        // The new name has the same 15 characters as the one it replaces, so nothing after it
        // moves.
        b.replace(4, 15, "Standard ACE DB");
        b[0x14] = 0x02;
    }) << Kind::Unsupported;
    QTest::newRow("Access 97") << changed([](QByteArray& b) { b[0x14] = 0x00; }) << Kind::Unsupported;
    QTest::newRow("table of tables wiped") << changed([](QByteArray& b) {
        std::memset(b.data() + 2 * kJet4PageSize, 0, kJet4PageSize);
    }) << Kind::Damaged;
    // The page of fields' rows: its rows no longer make out, and the table's count tells.
    QTest::newRow("rows wiped") << changed([](QByteArray& b) {
        const qsizetype page = pageHolding(b, QStringLiteral("Процентная ставка"));
        // Rules out the -1 of a text not found, which would put the write before the buffer, and
        // the first pages, whose damage is the subject of other rows.
        QVERIFY(page > 2);
        std::memset(b.data() + page * kJet4PageSize + 14, 0xFF, 400);
    }) << Kind::Damaged;
}

// Goes through a real file, so the opening by path is covered too; the random damage below is read
// from memory instead.
void tst_AccessCatalogue::refusesHostileFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vormid_DB.mdb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed before reading, as bytes still in QFile's buffer would make the file look shorter
    // than the row meant.
    file.close();
    try {
        readAccessCatalogue(path);
        QFAIL("read");
    } catch (const AccessError& e) {
        QCOMPARE(e.kind(), kind);
        QVERIFY(!e.reason().isEmpty());
    }
}

void tst_AccessCatalogue::missingFileInTheUsersWords()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vormid_DB.mdb"));
    try {
        readAccessCatalogue(path);
        QFAIL("read");
    } catch (const AccessError& e) {
        // A missing file shares its kind with a file of another format, so only the reason tells
        // the two apart.
        QCOMPARE(e.kind(), Kind::NotAccess);
        QVERIFY2(e.reason().contains(QStringLiteral("не найден")), qPrintable(e.reason()));
        // Looks at the whole message, so a system error text in English added to it would fail
        // here.
        QVERIFY2(!vormid::test::hasEnglishPhrase(vormid::test::userWords(QString::fromUtf8(e.what()))), e.what());
    }
}

// A few hundred files with bytes changed at random (reproducibly) all over the real one: each
// reads or is refused, within its limits.
void tst_AccessCatalogue::damagedBytesNeverCrash()
{
    const QByteArray real = fixtureBytes("catalogue.mdb");
    // The fixed seed makes the same 300 files on every run, so a failure can be repeated.
    QRandomGenerator random(29);
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes = real;
        // bounded(8) gives 0 to 7, so 1 to 8 bytes are changed.
        const int changes = 1 + int(random.bounded(8));
        for (int c = 0; c < changes; ++c) {
            // Mostly the pages that hold tables and rows, past the header.
            const qsizetype at = kJet4PageSize + qsizetype(random.bounded(quint32(bytes.size() - kJet4PageSize)));
            bytes[at] = char(random.bounded(256));
        }
        try {
            // Only AccessError counts as a refusal; any other exception escapes and fails the
            // test. A file that still reads is accepted, whatever its content.
            readAccessCatalogue(QByteArrayView(bytes));
        } catch (const AccessError&) {
            ++refused;
        }
    }
    // Shows that the damage does reach what the reader checks; the exact number is left open.
    QVERIFY(refused > 0);
}

void tst_AccessCatalogue::decodesJetText_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    // Low byte first: 14 04 is U+0414, "Д", and 3E 04 is U+043E, "о".
    QTest::newRow("UTF-16") << QByteArray("\x14\x04\x3e\x04", 4) << QStringLiteral("До");
    // FF FE at the start marks compressed text, one byte a character. The literal is split because
    // the "A" would otherwise be read as part of the hex escape.
    QTest::newRow("compressed") << QByteArray("\xff\xfe" "Act", 5) << QStringLiteral("Act");
    // A zero byte switches the form: "A" is compressed, 00 turns to two-byte characters for "До",
    // and the next 00 turns back for " B". The length is given because the text has zeros inside.
    QTest::newRow("compressed, then not") << QByteArray("\xff\xfe" "A\x00\x14\x04\x3e\x04\x00 B", 11)
                                          << QStringLiteral("AДо B");
    // The surrogates D83D and DC04 together make U+1F404, so a pair has to come through whole.
    QTest::newRow("outside the BMP") << QByteArray("\x3d\xd8\x04\xdc", 4) << QString::fromUtf8("\xf0\x9f\x90\x84");
    // Half a character at the end is dropped, not read past the buffer or turned into a wrong
    // letter.
    QTest::newRow("odd last byte") << QByteArray("\x14\x04\x3e", 3) << QStringLiteral("Д");
    QTest::newRow("compressed, odd last byte") << QByteArray("\xff\xfe" "A\x00\x14", 5) << QStringLiteral("A");
}

void tst_AccessCatalogue::decodesJetText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    QCOMPARE(jetText(stored), text);
}

QTEST_GUILESS_MAIN(tst_AccessCatalogue)
#include "tst_AccessCatalogue.moc"
