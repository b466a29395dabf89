// The rules of names and paths: which names may become file names, where each file of a
// template or a document lies, and the checks that keep writing inside the chosen folders.

#include "store/TemplateStore.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vormid::templates;

// Checks the naming and path rules, mostly with data-driven tests: a slot ending in _data fills a
// table, and Qt Test then runs the slot of the same name once for each row. A refused name must
// surface as a std::runtime_error carrying invalidNameMessage(), and the name and path tests hold
// the code to that same contract. The naming, joining and path tests compare strings, while
// folderInside lays out real folders and links, because the answer depends on where a link leads.
class tst_PathRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validity_data();
    void validity();
    void messages();
    void join_data();
    void join();
    void paths_data();
    void paths();
    void fsPathRoundTrip();
    void folderInside_data();
    void folderInside();
};

void tst_PathRules::validity_data()
{
    // Column names and types must match the QFETCH lines in validity(); a mismatch shows up when
    // the test runs, not when it compiles.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    // "Время " is 11 bytes and ".docx" 5, so 239 bytes of name fit and 240 do not.
    QTest::newRow("plain") << QStringLiteral("Договор аренды") << true;
    QTest::newRow("apostrophe percent") << QStringLiteral("Акт 100% O'Neil_1") << true;
    QTest::newRow("dots inside") << QStringLiteral("a.b..c") << true;
    // Dots alone do not condemn a name: "." and ".." are refused below because they are directory
    // entries, while "..." is an ordinary name.
    QTest::newRow("three dots") << QStringLiteral("...") << true;
    QTest::newRow("blank inside") << QStringLiteral(" с пробелами ") << true;
    // 11 + 239 + 5 = 255 bytes, the usual limit for one file name on Linux.
    QTest::newRow("239 bytes ascii") << QString(239, QLatin1Char('a')) << true;
    QTest::newRow("240 bytes ascii") << QString(240, QLatin1Char('a')) << false;
    // U+0434 takes two bytes in UTF-8, so this name has 119 * 2 + 1 = 239 bytes and the next 120 *
    // 2 = 240. Both are 120 characters long, so a limit counted in characters would fail one of
    // the two rows.
    QTest::newRow("119 cyrillic + 1") << QString(119, QChar(0x0434)) + QLatin1Char('a') << true; // 239 bytes
    QTest::newRow("120 cyrillic") << QString(120, QChar(0x0434)) << false;                       // 240 bytes
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    // One row for each character, so a failure names the character that slipped through. The same
    // nine are listed for the user in invalidNameMessage().
    const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : forbidden)
        QTest::addRow("holds %c", c.toLatin1()) << (QStringLiteral("a") + c + QStringLiteral("b")) << false;
    QTest::newRow("path escape") << QStringLiteral("../x") << false;
    QTest::newRow("newline") << QStringLiteral("a\nb") << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false;
    // QString keeps its length, so the NUL is part of the name; passed on as a C string, the name
    // would end after "a".
    QTest::newRow("nul") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
    QTest::newRow("DEL") << (QStringLiteral("a") + QChar(0x7f)) << false;
    // U+0085 lies above ASCII, so a check for codes below 0x20 and for 0x7f would miss it.
    QTest::newRow("C1 control") << (QStringLiteral("a") + QChar(0x85)) << false;
}

void tst_PathRules::validity()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isValidFileName(name), valid);
    // The same rule where paths are built: the name back, or an error with the message.
    if (valid) {
        // Valid names come back unchanged, outer blanks included, as the " с пробелами " row
        // shows.
        QCOMPARE(checkedFileName(name), name);
    } else {
        try {
            checkedFileName(name);
            // Reached when checkedFileName() returned instead of throwing; without it such a row
            // would pass.
            QFAIL("an invalid name was let through");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), invalidNameMessage());
        }
    }
}

void tst_PathRules::messages()
{
    // The wording is spelled out here because the other tests compare with invalidNameMessage()
    // itself and would not notice a changed text.
    QCOMPARE(invalidNameMessage(),
             QStringLiteral("Недопустимое название: оно пустое, слишком длинное или содержит символы / \\ : * ? \" < > |"));
    QCOMPARE(duplicateNameMessage(), QStringLiteral("Шаблон с таким названием уже существует"));
}

void tst_PathRules::join_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two") << QStringList{"/home/u", "Шаблон.docx"} << QStringLiteral("/home/u/Шаблон.docx");
    QTest::newRow("three") << QStringList{"/t", "Стандартный пакет", "a.docx"} << QStringLiteral("/t/Стандартный пакет/a.docx");
    QTest::newRow("trailing slash") << QStringList{"/home/u/", "a.docx"} << QStringLiteral("/home/u/a.docx");
    QTest::newRow("root") << QStringList{"/", "a"} << QStringLiteral("/a");
    QTest::newRow("one") << QStringList{"/only"} << QStringLiteral("/only");
    // An empty first piece adds no separator: the result is the relative "a", not "/a", which
    // would point at the root.
    QTest::newRow("empty first") << QStringList{"", "a"} << QStringLiteral("a");
    QTest::newRow("backslash is a character") << QStringList{"/a\\", "b"} << QStringLiteral("/a\\/b");
}

void tst_PathRules::join()
{
    QFETCH(QStringList, pieces);
    QFETCH(QString, expected);
    QString joined;
    // A braced list has its length fixed at compile time, so each row size needs its own call; a
    // row with four pieces needs a new case.
    switch (pieces.size()) {
    case 1: joined = joinPath({pieces[0]}); break;
    case 2: joined = joinPath({pieces[0], pieces[1]}); break;
    case 3: joined = joinPath({pieces[0], pieces[1], pieces[2]}); break;
    default: QFAIL("unexpected row");
    }
    QCOMPARE(joined, expected);
}

void tst_PathRules::paths_data()
{
    // The first word picks the function in paths(); after "template " comes the kind of the
    // template.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // empty: the name is refused

    const QString client = vormid::store::clientKind();
    QTest::newRow("client template") << "template " + client << "Договор" << "/t/Договор.docx";
    QTest::newRow("standard template") << "template стандарт" << "Бланк" << "/t/Стандартный пакет/Бланк.docx";
    // A kind other than the client one leads to the standard package folder, even if it is not
    // "стандарт".
    QTest::newRow("template of another kind") << "template бланк" << "Бланк" << "/t/Стандартный пакет/Бланк.docx";
    QTest::newRow("produced document") << "produced" << "Договор" << "/d/Договор/Акт № 7.docx";
    QTest::newRow("standard copy") << "copy" << "Бланк" << "/d/Стандартный пакет/Время Бланк.docx";
    QTest::newRow("template name leaving") << "template " + client << "../Договор" << "";
    QTest::newRow("produced from a name leaving") << "produced" << "../Договор" << "";
    QTest::newRow("copy of a name leaving") << "copy" << ".." << "";
}

void tst_PathRules::paths()
{
    QFETCH(QString, rule);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const auto build = [&] {
        // "template " is 9 characters long, so mid(9) turns "template бланк" into "бланк".
        if (rule.startsWith(QLatin1String("template ")))
            return templateDocumentPath(QStringLiteral("/t"), rule.mid(9), name);
        if (rule == QLatin1String("produced"))
            return producedDocumentPath(QStringLiteral("/d"), name, QStringLiteral("Акт № 7"));
        return standardCopyPath(QStringLiteral("/d"), name);
    };
    try {
        QCOMPARE(build(), expected);
        // A refusal has to be an exception: an empty path returned for a bad name would equal the
        // empty expected value and pass the comparison above.
        QVERIFY(!expected.isEmpty());
    } catch (const std::runtime_error& error) {
        QVERIFY2(expected.isEmpty(), error.what());
        QCOMPARE(QString::fromUtf8(error.what()), invalidNameMessage());
    }
    // The document name of a produced document is checked as well.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             producedDocumentPath(QStringLiteral("/d"), QStringLiteral("Договор"), QStringLiteral("a/b")));
}

void tst_PathRules::fsPathRoundTrip()
{
    const QString path = QStringLiteral("/tmp/Шаблоны/Время Ёлка № 1.docx");
    // The bytes are compared as well, since a round trip alone would also succeed if both
    // directions shared the same wrong encoding.
    QCOMPARE(toFsPath(path).native(), path.toStdString());
    QCOMPARE(fromFsPath(toFsPath(path)), path);
}

void tst_PathRules::folderInside_data()
{
    QTest::addColumn<QString>("root");   // relative to a scratch folder laid out below
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    QTest::newRow("the root itself") << "root" << "root" << true;
    QTest::newRow("a real subfolder") << "root" << "root/sub" << true;
    QTest::newRow("a link to a subfolder") << "root" << "root/to-sub" << true;
    QTest::newRow("a link to the root") << "root" << "root/to-root" << true;
    // Here the root is itself a link, so both sides have to be resolved; the real path of the
    // subfolder does not begin with "link-to-root".
    QTest::newRow("a root reached through a link") << "link-to-root" << "link-to-root/sub" << true;
    QTest::newRow("a link outside") << "root" << "root/to-outside" << false;
    QTest::newRow("a link to the parent") << "root" << "root/to-parent" << false;
    // As plain text ".../rootx" begins with ".../root", so the comparison has to stop at a whole
    // path component.
    QTest::newRow("a sibling whose name starts as the root's") << "root" << "root/to-rootx" << false;
    QTest::newRow("a missing folder is not judged") << "root" << "root/missing" << true;
}

void tst_PathRules::folderInside()
{
    QFETCH(QString, root);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QTemporaryDir scratch;
    const QDir base(scratch.path());
    for (const char* made : {"root/sub", "outside", "rootx"})
        QVERIFY(base.mkpath(QString::fromLatin1(made)));
    // Each target is relative to the folder that holds the link: root/to-outside with "../outside"
    // leads to the scratch folder's "outside", and root/to-root with "." to root itself.
    const QList<QPair<QString, QString>> links = {{"root/to-sub", "sub"},         {"root/to-root", "."},
                                                  {"root/to-outside", "../outside"}, {"root/to-parent", ".."},
                                                  {"root/to-rootx", "../rootx"},     {"link-to-root", "root"}};
    for (const auto& [link, target] : links)
        QVERIFY(QFile::link(target, base.filePath(link)));

    // requireFolderInside() reports by throwing, so acceptance is the absence of an exception. The
    // message must name the folder as it was passed in, not the place its link leads to.
    bool refused = false;
    try {
        requireFolderInside(base.filePath(root), base.filePath(folder));
    } catch (const std::runtime_error& e) {
        refused = true;
        const QString text = QString::fromUtf8(e.what());
        QVERIFY2(text.contains(base.filePath(folder)) && text.contains(QStringLiteral("за пределы")), e.what());
    }
    QCOMPARE(!refused, inside);
}

QTEST_GUILESS_MAIN(tst_PathRules)
#include "tst_PathRules.moc"
