// The register of documents in the store, one table of cases run against both engines:
// recording and replacing, numbers per template and year, the listing's search, template,
// period and pages, clearing, and a catalogue whose table of that name is not ours.

#include "store/JournalStore.h"
#include "store/TemplateStore.h"
#include "util/BothEngines.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace vormid::store;

namespace {

// Reads a day and a minute in local time. Text that does not fit the pattern gives an invalid
// QDateTime and no error, so every literal needs two-digit day, month, hour and minute. Seconds
// and milliseconds come out as zero.
QDateTime at(const char* local)
{
    return QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Key 1 gives the first template name and any other key the second. The path is built from the
// template's name and the document's, so two calls with the same key and name stand for the same
// document: entry(1, "Договор Ромашка", …) always has "/документы/Договор/Договор Ромашка.docx".
// The tests of replacing and of number holders rest on this.
JournalEntry entry(qint64 templateKey, const QString& documentName, const char* when, std::optional<qint64> number = {},
                   QList<JournalField> fields = {})
{
    JournalEntry made;
    made.madeAt = at(when);
    made.userName = QStringLiteral("ivanova");
    made.hostName = QStringLiteral("buh-2");
    made.templateKey = templateKey;
    made.templateName = templateKey == 1 ? QStringLiteral("Договор") : QStringLiteral("Акт");
    made.templateKind = QStringLiteral("клиентский");
    made.documentName = documentName;
    // Both values go into one arg() call and are put in together, so a percent sign with a digit
    // in a document's name is not taken for a placeholder.
    made.documentPath = QStringLiteral("/документы/%1/%2.docx").arg(made.templateName, documentName);
    made.number = number;
    // An entry without fields cannot be made here: an empty list becomes one customer field
    // holding «Ромашка». A case that must not be found by that word has to pass fields of its own.
    made.fields = fields.isEmpty() ? QList<JournalField>{{"Стороны", "Заказчик", "ООО «Ромашка»"}} : fields;
    return made;
}

// Puts order, names and the replaced mark into one list of strings, so that a single QCOMPARE
// checks all three.
QStringList documentsOf(const QList<JournalEntry>& entries)
{
    QStringList names;
    for (const JournalEntry& e : entries)
        names << e.documentName + (e.replaced ? QStringLiteral(" (заменён)") : QString());
    return names;
}

} // namespace

// Each test opens its own TemplateStore at location() and reaches the register through journal().
// Most rows are written by record(), one transaction each, and read back as names by
// documentsOf(). The stores are locals of the test functions, so they are gone before cleanup()
// ends the engine's turn.
class tst_JournalStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void recordsWholeRows();
    void replacedDocumentKeepsItsRow();
    void numbersPerTemplateAndYear();
    void listing_data();
    void listing();
    void pagesGiveEveryRowOnce();
    void clearingRemovesOlderRowsOnly();
    void tablesMadeByTheFirstRecord();
    void foreignTableRefusedUntouched();

private:
    StoreLocation location() const { return m_engines.location(); }
    // If the journal refuses the entry, the exception leaves before commit() and the transaction
    // is dropped, so a refused entry adds no row. Must not be called while another transaction of
    // the test is open on the same store.
    void record(TemplateStore& store, const JournalEntry& e)
    {
        TemplateStore::Transaction transaction(store);
        store.journal().record(e);
        transaction.commit();
    }
    // Documents of two templates over two years, in the order made.
    void seed(TemplateStore& store)
    {
        // Template 1 takes numbers 1 and 2 in 2025 and 1 again in 2026, while template 2 has none.
        // The expected lists and next numbers of several tests are counted from these five rows,
        // so a change here reaches all of them.
        record(store, entry(1, "Договор Ромашка", "05.03.2025 10:00", 1));
        record(store, entry(2, "Акт Ромашка", "06.03.2025 11:00", {}, {{"Работы", "Исполнитель", "ИП Петров"}}));
        // One minute before the next document, on the other side of the new year: the pair tests
        // the edges of periods, of numbering and of clearing. The percent sign in the value is
        // there for the search.
        record(store, entry(1, "Договор Лютик", "31.12.2025 23:59", 2, {{"Стороны", "Заказчик", "ООО «Лютик» 100%"}}));
        record(store, entry(1, "Договор Василёк", "01.01.2026 00:00", 1, {{"Стороны", "Заказчик", "ЗАО ВАСИЛЁК"}}));
        record(store, entry(2, "Акт Лютик", "05.03.2026 09:30", {},
                            {{"Работы", "Исполнитель", "ООО «Лютик»"}, {"Работы", "Девиз", "ΣΟΦΟΣ ΛΟΓΟΣ Straße"}}));
    }

    // Shared by all tests, but begun in init() and ended in cleanup(), so location() is to be
    // asked only between the two.
    vormid::test::BothEngines m_engines;
};

void tst_JournalStore::initTestCase_data()
{
    // Rows added from initTestCase_data() are global: Qt Test repeats every test function for each
    // of them, and listing() for each of its own rows as well.
    vormid::test::BothEngines::engineRows();
}

void tst_JournalStore::init()
{
    m_engines.begin();
}

void tst_JournalStore::cleanup()
{
    m_engines.end();
}

void tst_JournalStore::recordsWholeRows()
{
    TemplateStore store(location());
    // The name carries quotes, a percent sign and an underscore; the fields carry a line break, a
    // tab, an empty value and one section and name used twice. Comparing the whole list later
    // shows that nothing is escaped for good, dropped, merged or reordered.
    JournalEntry made = entry(1, "Договор 'O'Neil' 100%_", "05.03.2026 14:30", 15,
                              {{"Стороны", "Заказчик", "ООО «Ромашка»"},
                               {"Стороны", "Адрес", "г. Москва,\nул. Ленина, 1\t\"кв.\" 5"},
                               {"Сумма", "Сумма", ""},
                               {"Стороны", "Заказчик", "второе поле того же имени"}});
    // at() gives whole minutes, so without these milliseconds the comparison of madeAt could not
    // show that they are kept.
    made.madeAt = made.madeAt.addMSecs(123);
    record(store, made);

    // A row is whole or absent: one rolled back leaves nothing.
    {
        // The scope ends without commit(), which rolls the row back. Had it stayed, the listing
        // and the count below would give 2.
        TemplateStore::Transaction abandoned(store);
        store.journal().record(entry(1, "Брошенный", "05.03.2026 15:00", 16));
    }

    // Read through a second store, so the values come from the database and not from anything the
    // first store holds.
    TemplateStore reopened(location());
    const QList<JournalEntry> rows = reopened.journal().list({}, 10);
    QCOMPARE(rows.size(), 1);
    const JournalEntry& read = rows.first();
    QVERIFY(read.id > 0);
    QCOMPARE(read.madeAt, made.madeAt);
    QCOMPARE(read.userName, made.userName);
    QCOMPARE(read.hostName, made.hostName);
    QCOMPARE(read.templateKey, made.templateKey);
    QCOMPARE(read.templateName, made.templateName);
    QCOMPARE(read.templateKind, made.templateKind);
    QCOMPARE(read.documentName, made.documentName);
    QCOMPARE(read.documentPath, made.documentPath);
    QCOMPARE(read.number, made.number);
    QCOMPARE(read.replaced, false);
    QCOMPARE(read.fields, made.fields);
    QCOMPARE(reopened.journal().find(read.id)->fields, made.fields);
    QCOMPARE(reopened.journal().count(), 1);
    // Removing the template keeps its rows.
    QCOMPARE(reopened.journal().templates().size(), 1);
    // No template was added to this store, so the name can come only from the recorded row.
    QCOMPARE(reopened.journal().templates().first().name, QStringLiteral("Договор"));
}

void tst_JournalStore::replacedDocumentKeepsItsRow()
{
    TemplateStore store(location());
    record(store, entry(1, "Договор Ромашка", "05.03.2026 10:00", 1));
    record(store, entry(1, "Договор Лютик", "05.03.2026 10:05", 2));
    // The same document made again with another number: its old row stays, marked.
    record(store, entry(1, "Договор Ромашка", "05.03.2026 10:10", 3));
    // The third entry has the name and path of the first, so the first is marked and stays last,
    // while the new row leads as the newest.
    QCOMPARE(documentsOf(store.journal().list({}, 10)),
             (QStringList{"Договор Ромашка", "Договор Лютик", "Договор Ромашка (заменён)"}));
    // Its old number is free to be typed again; the next one counts on from the largest.
    QVERIFY(!store.journal().numberHolder(1, 2026, 1, QString()));
    QCOMPARE(store.journal().nextNumber(1, 2026), 4);
    // Made once more with its own number: the number is its own, not another's.
    const QString path = entry(1, "Договор Ромашка", "05.03.2026 10:10").documentPath;
    // The last argument is the path of the document being made, whose own row does not count as a
    // holder. With any other path the same number is reported as taken, as the next check shows.
    QVERIFY(!store.journal().numberHolder(1, 2026, 3, path));
    QCOMPARE(store.journal().numberHolder(1, 2026, 3, QStringLiteral("/elsewhere.docx"))->documentName,
             QStringLiteral("Договор Ромашка"));
    // Number 3 is accepted again because its holder is the very document being replaced. That
    // leaves two replaced rows, numbers 1 and 3, and one current row with 3.
    record(store, entry(1, "Договор Ромашка", "05.03.2026 10:20", 3));
    QCOMPARE(documentsOf(store.journal().list({}, 10)),
             (QStringList{"Договор Ромашка", "Договор Ромашка (заменён)", "Договор Лютик", "Договор Ромашка (заменён)"}));
}

void tst_JournalStore::numbersPerTemplateAndYear()
{
    TemplateStore store(location());
    // Both lookups run in one transaction before the tables exist. On PostgreSQL a failed
    // statement spoils the rest of its transaction, so a query on a missing table would break the
    // second lookup.
    TemplateStore::Transaction transaction(store);
    QCOMPARE(store.journal().nextNumber(1, 2026), 1); // no tables yet
    QVERIFY(!store.journal().numberHolder(1, 2026, 1, QString()));
    // Has to come before seed(), which opens transactions of its own on this store.
    transaction.commit();

    seed(store);
    QCOMPARE(store.journal().nextNumber(1, 2025), 3);
    QCOMPARE(store.journal().nextNumber(1, 2026), 2); // every year starts again at 1
    QCOMPARE(store.journal().nextNumber(2, 2026), 1); // each template counts on its own
    QCOMPARE(store.journal().nextNumber(1, 2027), 1);
    const std::optional<JournalEntry> holder = store.journal().numberHolder(1, 2025, 2, QString());
    QVERIFY(holder);
    QCOMPARE(holder->documentName, QStringLiteral("Договор Лютик"));
    // Number 2 of 2025 belongs to template 1 only, and in the next check template 1 has not
    // reached 2 in 2026.
    QVERIFY(!store.journal().numberHolder(2, 2025, 2, QString()));
    QVERIFY(!store.journal().numberHolder(1, 2026, 2, QString()));

    // One number is held by one document of its template and year, whoever writes it.
    try {
        // Number 1 of 2026 is held by «Договор Василёк», whose path differs, so this is a clash
        // and not a replacement. The count afterwards is still the five seeded rows.
        record(store, entry(1, "Договор Другой", "10.03.2026 10:00", 1));
        QFAIL("a number held twice");
    } catch (const StoreError&) {
    }
    QCOMPARE(store.journal().count(), 5);
}

void tst_JournalStore::listing_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<qint64>>("templates"); // none: any
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");

    // A null date leaves that end of the period open.
    const QDate none;
    QTest::newRow("all, newest first") << QString() << QList<qint64>{} << none << none
                                       << QStringList{"Акт Лютик", "Договор Василёк", "Договор Лютик", "Акт Ромашка",
                                                      "Договор Ромашка"};
    // «Акт Ромашка» has no such value in its fields, so finding it shows that the search covers
    // more than field values.
    QTest::newRow("a value, any letter case") << QStringLiteral("ромашка") << QList<qint64>{} << none << none
                                              << QStringList{"Акт Ромашка", "Договор Ромашка"};
    QTest::newRow("a value in capitals, ё") << QStringLiteral("василёк") << QList<qint64>{} << none << none
                                            << QStringList{"Договор Василёк"};
    QTest::newRow("a value of another field") << QStringLiteral("петров") << QList<qint64>{} << none << none
                                              << QStringList{"Акт Ромашка"};
    QTest::newRow("the template's name") << QStringLiteral("акт") << QList<qint64>{} << none << none
                                         << QStringList{"Акт Лютик", "Акт Ромашка"};
    QTest::newRow("percent is a character") << QStringLiteral("100%") << QList<qint64>{} << none << none
                                            << QStringList{"Договор Лютик"};
    // The stored word ends in a capital sigma and the search in the final small one, so both have
    // to be folded to one form to meet.
    QTest::newRow("another script, folded") << QStringLiteral("σοφος λογος") << QList<qint64>{} << none << none
                                            << QStringList{"Акт Лютик"};
    QTest::newRow("capital sharp s") << QStringLiteral("STRAẞE") << QList<qint64>{} << none << none
                                        << QStringList{"Акт Лютик"};
    QTest::newRow("quotes around a name") << QStringLiteral("«лютик»") << QList<qint64>{} << none << none
                                          << QStringList{"Акт Лютик", "Договор Лютик"};
    // «00AB» is the code of the opening quote, which several rows contain. The search must match
    // characters, never their codes.
    QTest::newRow("hex of no character") << QStringLiteral("00ab") << QList<qint64>{} << none << none << QStringList{};
    // As a LIKE wildcard the underscore would match any character and list all five rows.
    QTest::newRow("underscore is a character") << QStringLiteral("_") << QList<qint64>{} << none << none << QStringList{};
    QTest::newRow("blanks around the search") << QStringLiteral("  лютик ") << QList<qint64>{} << none << none
                                              << QStringList{"Акт Лютик", "Договор Лютик"};
    // The first document has both words in neighbouring texts; joined without a separator, they
    // could give a false match.
    QTest::newRow("no value runs into the next") << QStringLiteral("ромашкадоговор") << QList<qint64>{} << none << none
                                                 << QStringList{};
    QTest::newRow("one template") << QString() << QList<qint64>{1} << none << none
                                  << QStringList{"Договор Василёк", "Договор Лютик", "Договор Ромашка"};
    // The keys are given as 2, 1, yet the rows still come newest first.
    QTest::newRow("two templates") << QStringLiteral("ромашка") << QList<qint64>{2, 1} << none << none
                                   << QStringList{"Акт Ромашка", "Договор Ромашка"};
    QTest::newRow("a template of no row") << QString() << QList<qint64>{7} << none << none << QStringList{};
    QTest::newRow("a period, both days in") << QString() << QList<qint64>{} << QDate(2025, 3, 6) << QDate(2026, 1, 1)
                                            << QStringList{"Договор Василёк", "Договор Лютик", "Акт Ромашка"};
    QTest::newRow("from a day on") << QString() << QList<qint64>{} << QDate(2026, 1, 1) << none
                                   << QStringList{"Акт Лютик", "Договор Василёк"};
    // The last day counts to its end: 23:59 on 31 December is in, and the document made a minute
    // later is out.
    QTest::newRow("up to a day") << QString() << QList<qint64>{} << none << QDate(2025, 12, 31)
                                 << QStringList{"Договор Лютик", "Акт Ромашка", "Договор Ромашка"};
    QTest::newRow("all three") << QStringLiteral("лютик") << QList<qint64>{1} << QDate(2025, 1, 1) << QDate(2025, 12, 31)
                               << QStringList{"Договор Лютик"};
}

void tst_JournalStore::listing()
{
    QFETCH(QString, search);
    QFETCH(QList<qint64>, templates);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);

    TemplateStore store(location());
    seed(store);
    JournalFilter filter{search, templates, from, to};
    QCOMPARE(documentsOf(store.journal().list(filter, 100)), expected);
    QStringList each;
    // each() takes no page size; the 100 given to list() is well above five rows, so both must
    // give the same names in the same order.
    store.journal().each(filter, [&each](const JournalEntry& e) { each << e.documentName; });
    QCOMPARE(each, expected);
}

void tst_JournalStore::pagesGiveEveryRowOnce()
{
    TemplateStore store(location());
    {
        // Every third document, 7 of 23, is dated the 5th and the other 16 the 4th. With pages of
        // five, page ends fall between rows of equal time, where a cursor of time alone would skip
        // or repeat rows.
        TemplateStore::Transaction transaction(store);
        // Several rows of one moment: the key keeps them apart.
        for (int i = 1; i <= 23; ++i)
            store.journal().record(entry(1 + i % 2, QStringLiteral("Документ %1").arg(i),
                                         i % 3 == 0 ? "05.03.2026 10:00" : "04.03.2026 10:00"));
        transaction.commit();
    }
    // Every name contains the second search word, so both rounds must give the full listing.
    for (const QString& search : {QString(), QStringLiteral("документ")}) {
        QStringList paged;
        std::optional<JournalCursor> after;
        for (;;) {
            const QList<JournalEntry> page = store.journal().list({search, {}, {}, {}}, 5, after);
            paged += documentsOf(page);
            // 23 rows come as 5, 5, 5, 5 and 3, and the short page ends the loop. Leaving here
            // also keeps last() from being called on an empty page.
            if (page.size() < 5)
                break;
            after = JournalStore::cursorOf(page.last());
        }
        QCOMPARE(paged, documentsOf(store.journal().list({}, 100)));
        QCOMPARE(paged.size(), 23);
        // 21 is the largest multiple of three up to 23; documents 22 and 23 were recorded later
        // but are dated a day earlier.
        QCOMPARE(paged.first(), QStringLiteral("Документ 21")); // the latest of the latest moment
    }
}

void tst_JournalStore::clearingRemovesOlderRowsOnly()
{
    TemplateStore store(location());
    seed(store);
    // The day given is itself kept: the row of 01.01.2026 00:00 stays and the three of 2025 go. A
    // second run finds nothing to remove.
    QCOMPARE(store.journal().removeMadeBefore(QDate(2026, 1, 1)), 3);
    QCOMPARE(documentsOf(store.journal().list({}, 100)), (QStringList{"Акт Лютик", "Договор Василёк"}));
    QCOMPARE(store.journal().removeMadeBefore(QDate(2026, 1, 1)), 0);
    // The numbers of the year still held go on.
    QCOMPARE(store.journal().nextNumber(1, 2026), 2);
}

void tst_JournalStore::tablesMadeByTheFirstRecord()
{
    TemplateStore store(location());
    store.open();
    // Until something is recorded, counting, listing and clearing answer with zero or an empty
    // list and do not throw.
    QCOMPARE(store.journal().count(), 0);
    QVERIFY(store.journal().list({}, 10).isEmpty());
    QVERIFY(store.journal().templates().isEmpty());
    QCOMPARE(store.journal().removeMadeBefore(QDate(2030, 1, 1)), 0);
    // Asks the engine's own catalogue, past the store, whether the table exists. On PostgreSQL the
    // count is limited to this test's schema.
    const auto tables = [this] {
        if (m_engines.schema())
            return m_engines.schema()->sql(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = $1"
                                                " AND tablename = 'vormid_journal'"),
                                 {m_engines.schema()->name()})
                .value(0)
                .value(0)
                .toInt();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(location().text());
        db.open();
        QSqlQuery query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'vormid_journal'"), db);
        query.next();
        const int count = query.value(0).toInt();
        // Qt wants no query or database object left on a connection when it is removed, so the
        // query is emptied first, then the handle, and only then is the name freed. The lambda
        // runs twice and uses that name again.
        query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return count;
    };
    QCOMPARE(tables(), 0); // reading makes nothing
    record(store, entry(1, "Первый", "05.03.2026 10:00", 1));
    QCOMPARE(tables(), 1);
    // Another connection sees the tables made by this one.
    TemplateStore other(location());
    QCOMPARE(other.journal().count(), 1);
    // Written through the second store and counted through the first, so each sees the other's
    // rows.
    record(other, entry(1, "Второй", "05.03.2026 10:01", 2));
    QCOMPARE(store.journal().count(), 2);
}

void tst_JournalStore::foreignTableRefusedUntouched()
{
    TemplateStore store(location());
    store.open();
    const QString create = QStringLiteral("CREATE TABLE vormid_journal (id integer, note text)");
    const QString insert = QStringLiteral("INSERT INTO vormid_journal (id, note) VALUES (1, 'чужое')");
    // Declared outside the branch because the SQLite connection is used again at the end to look
    // at the table.
    QSqlDatabase db;
    if (m_engines.schema()) {
        m_engines.schema()->sql(create);
        m_engines.schema()->sql(insert);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(location().text());
        QVERIFY(db.open());
        // A QSqlQuery built with a text and a database runs at once, so these temporaries do the
        // work.
        QSqlQuery(create, db);
        QSqlQuery(insert, db);
    }
    // Made only after the foreign table is in place, so nothing this store knows of the tables is
    // older than that.
    TemplateStore fresh(location());
    // Reading and writing are both tried, since either could be the first use of the register.
    for (const auto& use : QList<std::function<void()>>{[&] { fresh.journal().count(); },
                                                         [&] { record(fresh, entry(1, "Д", "05.03.2026 10:00", 1)); }}) {
        try {
            use();
            QFAIL("a table not ours was used");
        } catch (const StoreError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("«vormid_journal» не от Vormid")), e.what());
        }
    }
    const QString look = QStringLiteral("SELECT id, note FROM vormid_journal");
    if (m_engines.schema()) {
        QCOMPARE(m_engines.schema()->sql(look), (QList<QStringList>{{"1", "чужое"}}));
    } else {
        QSqlQuery query(look, db);
        QVERIFY(query.next());
        QCOMPARE(query.value(1).toString(), QStringLiteral("чужое"));
        // Exactly one row, the one put in above: the refused record() added nothing.
        QVERIFY(!query.next());
        query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    }
    // The templates themselves are still there to use.
    QVERIFY(fresh.list_templates(TemplateFilter::all()).isEmpty());
}

// Runs on QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_JournalStore)
#include "tst_JournalStore.moc"
