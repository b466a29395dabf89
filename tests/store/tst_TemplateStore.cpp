// The eight operations, the transaction, the name index and the listing of a whole
// catalogue, one table of cases run against both engines:
// the SQLite file and a PostgreSQL server (a database whose LC_CTYPE is "C", so that
// folding cannot come from the server's locale). What only one engine has is in
// tst_SqliteStore and tst_PostgresStore.

#include "store/JournalStore.h"
#include "store/PostgresBackend.h"
#include "store/StoreTestUtil.h"
#include "store/TemplateStore.h"
#include "util/BothEngines.h"
#include "util/PostgresTestServer.h"
#include "util/ReleasedTogether.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

using namespace vormid::store;
using vormid::test::fileNameIndexProblem;
using vormid::test::namesOf;
using vormid::test::PostgresSchema;
using vormid::test::writerLocation;

namespace {

// Runs the store's listing, lookup, rename, category, transaction and copy operations through
// QtTest, every case once for each engine row. init() begins a catalogue through BothEngines and
// cleanup() ends it, while location() gives each TemplateStore in a test the same address. Most of
// the read tests fill the catalogue with seed() or addCategoriesAndFields() and compare what comes
// back as lists of text, so order counts as well as content. The later tests start a separate
// writer program to compete for the store's lock, and the last one copies a catalogue into the
// other engine.
struct Seed
{
    QString name;
    QString description;
    QString kind;
};

// Added in this order; every listing must come back in it.
const QList<Seed> kSeed = {
    {"Договор аренды", "Аренда помещения\nна год", "стандарт"},
    {"Акт приёмки", "Приёмка работ", "клиентский"},
    {"O'Neil 100%", "Кавычка и процент", "клиентский"},
    {"a_b", "Подчёркивание", "другой"},
    {"ДОГОВОР поставки", "Поставка", "клиентский"},
    {"Договор аренды", "Второй с тем же названием", "клиентский"},
    {"aXb", "Похож на a_b", "клиентский"},
    {"Ёлка", "", "СТАНДАРТ"},
    {"ΣΟΦΟΣ ΛΟΓΟΣ", "Греческий", "клиентский"},
};

// Builds an expected listing from positions in kSeed, so the names are spelled in one place. Each
// index must lie within 0 to 8. Positions 0 and 5 carry the same text, so a list with both of them
// checks that two rows came back, not which is which.
QStringList seedNames(std::initializer_list<int> indexes)
{
    QStringList names;
    for (int i : indexes)
        names << kSeed[i].name;
    return names;
}

} // namespace

class tst_TemplateStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void listTemplates_data();
    void listTemplates();
    void listTemplatesOfEmptyTable_data();
    void listTemplatesOfEmptyTable();
    void getTemplateKind_data();
    void getTemplateKind();
    void templateExists_data();
    void templateExists();
    void renameTemplate_data();
    void renameTemplate();
    void categoriesAndFields_data();
    void categoriesAndFields();
    void listContents();
    void nameIndexFollowsEveryWrite_data();
    void nameIndexFollowsEveryWrite();

    void transactionIsAllOrNothing();
    void writerWaitsForAnotherProcess();
    void concurrentWritersLoseNoRow();
    void sameNameRegisteredAtOnce();
    void copyToTheOtherEngine_data();
    void copyToTheOtherEngine();

private:
    StoreLocation location() const { return m_engines.location(); }
    // Adds the rows one at a time in table order. The expected lists given by index depend on that
    // order and on the catalogue being empty beforehand.
    void seed(TemplateStore& store)
    {
        for (const Seed& s : kSeed)
            store.add_template_of_kind(s.name, s.description, s.kind);
    }
    void addCategoriesAndFields(TemplateStore& store);
    QString nameIndexProblem() const;
    // Shared by all tests and renewed around each data row. Its schema() is null when the current
    // engine is the file, and the tests branch on that.
    vormid::test::BothEngines m_engines;
};

void tst_TemplateStore::initTestCase_data()
{
    // Rows made here are global: QtTest repeats each test, with all of its own data rows, for
    // every engine row. listTemplates, for example, has 19 rows and so runs 19 times per engine.
    vormid::test::BothEngines::engineRows();
}

void tst_TemplateStore::init()
{
    // QtTest calls this before every data row, not once per test function, so a rename in one row
    // cannot disturb the next.
    m_engines.begin();
}

void tst_TemplateStore::cleanup()
{
    // Called after the test function has returned, also when a check failed. The test's stores are
    // locals, so they are destroyed by the time the catalogue is taken away.
    m_engines.end();
}

void tst_TemplateStore::listTemplates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The filter's type travels through the table as an int; listTemplates() casts it back and
    // picks the matching factory function.
    const int all = int(TemplateFilter::Type::All);
    const int kind = int(TemplateFilter::Type::Kind);
    const int part = int(TemplateFilter::Type::NamePart);
    QTest::newRow("all") << all << QString() << seedNames({0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Kinds are compared without regard to letter case on both sides: position 0 is stored in
    // lower case and position 7 in upper case, and either spelling of the filter must find both.
    QTest::newRow("kind standard") << kind << QStringLiteral("стандарт") << seedNames({0, 7});
    QTest::newRow("kind standard upper") << kind << QStringLiteral("СТАНДАРТ") << seedNames({0, 7});
    QTest::newRow("kind client") << kind << QStringLiteral("клиентский") << seedNames({1, 2, 4, 5, 6, 8});
    QTest::newRow("kind client mixed case") << kind << QStringLiteral("Клиентский") << seedNames({1, 2, 4, 5, 6, 8});
    QTest::newRow("other kind") << kind << QStringLiteral("другой") << seedNames({3});
    QTest::newRow("unknown kind") << kind << QStringLiteral("нет такого") << QStringList();
    // A kind is compared as a whole. Taken as a LIKE pattern, "%" would return all nine rows.
    QTest::newRow("kind is not a pattern") << kind << QStringLiteral("%") << QStringList();
    QTest::newRow("search lower finds any case") << part << QStringLiteral("дог") << seedNames({0, 4, 5});
    QTest::newRow("search upper") << part << QStringLiteral("АРЕНДЫ") << seedNames({0, 5});
    QTest::newRow("search yo") << part << QStringLiteral("ёЛ") << seedNames({7});
    // Here "ё" is typed as two code points, "е" and U+0308, while the stored name has the single
    // composed letter. The row is found only if both sides are brought to one normal form before
    // they are compared.
    QTest::newRow("search decomposed yo") << part << QStringLiteral("е\u0308Л") << seedNames({7});
    // As a wildcard this would match every name. Taken literally it occurs only at position 2.
    QTest::newRow("search percent literal") << part << QStringLiteral("%") << seedNames({2});
    // As a wildcard "_" matches any one character, so all nine names would come back. Only "a_b"
    // contains the character itself; its neighbour "aXb" must stay out.
    QTest::newRow("search underscore literal") << part << QStringLiteral("_") << seedNames({3});
    QTest::newRow("search apostrophe") << part << QStringLiteral("o'n") << seedNames({2});
    // Lowercase keeps a word's last "ς" apart from "σ"; folding joins them.
    QTest::newRow("search sigma across a word's end") << part << QStringLiteral("οσ λ") << seedNames({8});
    QTest::newRow("search whole name") << part << QStringLiteral("акт приёмки") << seedNames({1});
    QTest::newRow("search nothing") << part << QStringLiteral("zzz") << QStringList();
    // Pasted into the statement, the apostrophe would close the literal and OR 1=1 would select
    // every row. Passed as plain text it matches no name, hence the empty list.
    QTest::newRow("search sql text") << part << QStringLiteral("') OR 1=1 --") << QStringList();
}

void tst_TemplateStore::listTemplates()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    TemplateStore store(location());
    seed(store);
    const auto t = TemplateFilter::Type(type);
    const TemplateFilter filter = t == TemplateFilter::Type::All    ? TemplateFilter::all()
                                  : t == TemplateFilter::Type::Kind ? TemplateFilter::ofKind(text)
                                                                    : TemplateFilter::nameContains(text);
    const QList<TemplateRow> rows = store.list_templates(filter);
    // Order is part of the comparison, so a filter that finds the right rows in another order
    // fails too.
    QCOMPARE(namesOf(rows), expected);
    // Descriptions travel with their own rows, line breaks and all.
    for (const TemplateRow& row : rows) {
        // Looks for the name and description as a pair, because a name alone is not unique in
        // kSeed. A description that arrived with a row of another name matches no pair.
        bool found = false;
        for (const Seed& s : kSeed)
            found = found || (s.name == row.name && s.description == row.description);
        QVERIFY2(found, qPrintable(row.name + " / " + row.description));
    }
}

void tst_TemplateStore::listTemplatesOfEmptyTable_data()
{
    // The filter object itself is the column type here, so TemplateFilter has to be a type that
    // QMetaType can handle.
    QTest::addColumn<TemplateFilter>("filter");
    QTest::newRow("all") << TemplateFilter::all();
    QTest::newRow("kind") << TemplateFilter::ofKind(standardKind());
    QTest::newRow("name part") << TemplateFilter::nameContains(QStringLiteral("а"));
}

void tst_TemplateStore::listTemplatesOfEmptyTable()
{
    QFETCH(TemplateFilter, filter);
    TemplateStore store(location());
    // Nothing is seeded, so this listing is the first thing asked of the store. It must answer
    // with an empty list for each filter rather than throw.
    QVERIFY(store.list_templates(filter).isEmpty());
}

void tst_TemplateStore::getTemplateKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    // Positions 0 and 5 share this name but differ in kind. The row added first decides, so the
    // answer is "стандарт" and not "клиентский".
    QTest::newRow("first of two same names") << QStringLiteral("Договор аренды") << QStringLiteral("стандарт");
    QTest::newRow("upper case name") << QStringLiteral("ДОГОВОР АРЕНДЫ") << QStringLiteral("стандарт");
    QTest::newRow("lower case name") << QStringLiteral("договор поставки") << QStringLiteral("клиентский");
    QTest::newRow("apostrophe percent") << QStringLiteral("o'neil 100%") << QStringLiteral("клиентский");
    QTest::newRow("underscore is no wildcard") << QStringLiteral("a_b") << QStringLiteral("другой");
    // Letter case is ignored in finding the name but not altered in the answer: the kind comes
    // back in capitals, as it was added.
    QTest::newRow("kind as stored") << QStringLiteral("ёлка") << QStringLiteral("СТАНДАРТ");
    // The lookup wants the whole name, unlike the nameContains filter, which finds three rows for
    // a part of this word.
    QTest::newRow("part of a name") << QStringLiteral("Договор") << QString();
    QTest::newRow("no such name") << QStringLiteral("Нет такого") << QString();
    QTest::newRow("empty name") << QString() << QString();
}

void tst_TemplateStore::getTemplateKind()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    TemplateStore store(location());
    seed(store);
    // A null and an empty QString compare equal, so for the names that are not found either one
    // passes.
    QCOMPARE(store.get_template_kind(name), kind);
}

void tst_TemplateStore::templateExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("exact") << QStringLiteral("Акт приёмки") << true;
    QTest::newRow("other case") << QStringLiteral("АКТ ПРИЁМКИ") << true;
    QTest::newRow("apostrophe") << QStringLiteral("O'NEIL 100%") << true;
    QTest::newRow("part only") << QStringLiteral("Акт") << false;
    // As a pattern this would match the name at position 2, where "100%" stands in the place of
    // the wildcard.
    QTest::newRow("percent is no wildcard") << QStringLiteral("O'Neil %") << false;
    QTest::newRow("underscore is no wildcard") << QStringLiteral("a_c") << false;
    QTest::newRow("none") << QStringLiteral("Нет") << false;
    // "ё" typed as "е" and a combining diaeresis looks the same and is the same name.
    QTest::newRow("decomposed letter") << QStringLiteral("Акт прие\u0308мки") << true;
    QTest::newRow("decomposed, other case") << QStringLiteral("Е\u0308ЛКА") << true;
    // Normalizing joins a letter with its mark but never drops the mark, so a plain "е" does not
    // stand for "ё".
    QTest::newRow("base letter only") << QStringLiteral("Акт приемки") << false;
}

void tst_TemplateStore::templateExists()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    TemplateStore store(location());
    seed(store);
    QCOMPARE(store.template_exists(name), exists);
}

void tst_TemplateStore::renameTemplate_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("expected");

    QStringList names = seedNames({0, 1, 2, 3, 4, 5, 6, 7, 8});
    QStringList bothRenamed = names;
    // The old name fits positions 0 and 5, and a rename works by name and not by key, so both rows
    // are expected to change.
    bothRenamed[0] = bothRenamed[5] = QStringLiteral("Найм");
    QTest::newRow("every row of the name, any case") << QStringLiteral("договор АРЕНДЫ") << QStringLiteral("Найм") << bothRenamed;
    QStringList quoted = names;
    // The new name has an apostrophe, a percent sign and an underscore, all of which must be
    // stored as typed.
    quoted[2] = QStringLiteral("O'Neil 200% _");
    QTest::newRow("apostrophe and percent") << QStringLiteral("O'Neil 100%") << QStringLiteral("O'Neil 200% _") << quoted;
    QStringList underscore = names;
    // Only position 3 changes. If the old name were used as a pattern, "aXb" at position 6 would
    // be renamed as well.
    underscore[3] = QStringLiteral("ab");
    QTest::newRow("underscore matches itself only") << QStringLiteral("a_b") << QStringLiteral("ab") << underscore;
    // Renaming a name that is not there is no error: the call returns normally and the list is
    // unchanged.
    QTest::newRow("no such name") << QStringLiteral("Нет такого") << QStringLiteral("Что-то") << names;
}

void tst_TemplateStore::renameTemplate()
{
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(QStringList, expected);
    TemplateStore store(location());
    seed(store);
    store.rename_template(oldName, newName);
    // Renamed rows keep their places in store order.
    QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), expected);
}

void tst_TemplateStore::categoriesAndFields_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("expected"); // "category: field, field"

    // The template has two categories called "Стороны". They stay separate and in the order they
    // were added, so the second appears after "Сумма" instead of being merged into the first.
    QTest::newRow("first client") << QStringLiteral("Акт")
                                  << QStringList{"Стороны: Заказчик, Исполнитель", "Сумма: Цифрами, Прописью",
                                                 "Стороны: Свидетель"};
    QTest::newRow("same category name, own fields") << QStringLiteral("Договор")
                                                    << QStringList{"Стороны: Арендатор", "O'Neil 100%: %, _, '"};
    QTest::newRow("other case") << QStringLiteral("АКТ") << QStringList{"Стороны: Заказчик, Исполнитель", "Сумма: Цифрами, Прописью",
                                                                         "Стороны: Свидетель"};
    // The two templates are stored as "Двойной" and "двойной", which is one name to a lookup, so
    // the answer joins the categories of both, the earlier template's first.
    QTest::newRow("two templates of one name") << QStringLiteral("Двойной")
                                               << QStringList{"Первый: А", "Второй: Б"};
    QTest::newRow("template without categories") << QStringLiteral("Пустой") << QStringList();
    QTest::newRow("no such template") << QStringLiteral("Нет") << QStringList();
}

// Templates with categories and fields: two templates that each have a category of one name,
// fields added interleaved between them, two templates of one name, and one without categories.
void tst_TemplateStore::addCategoriesAndFields(TemplateStore& store)
{
    // Each add returns the key that the next level down needs: a template's key for its
    // categories, a category's key for its fields. Parents therefore have to be added first.
    const qint64 act = store.add_template(QStringLiteral("Акт"), QString());
    const qint64 contract = store.add_template(QStringLiteral("Договор"), QString());
    const qint64 actSides = store.add_category(act, QStringLiteral("Стороны"));
    const qint64 contractSides = store.add_category(contract, QStringLiteral("Стороны"));
    // Fields added interleaved between the templates: each must stay with its own key.
    store.add_field(actSides, QStringLiteral("Заказчик"));
    store.add_field(contractSides, QStringLiteral("Арендатор"));
    store.add_field(actSides, QStringLiteral("Исполнитель"));
    // Added after a category of the other template, so the categories of one template do not lie
    // next to each other: "Акт" owns the first, third and fifth, "Договор" the second and fourth.
    // Code that groups neighbouring rows without sorting by template would split them.
    const qint64 sum = store.add_category(act, QStringLiteral("Сумма"));
    store.add_field(sum, QStringLiteral("Цифрами"));
    store.add_field(sum, QStringLiteral("Прописью"));
    const qint64 quoted = store.add_category(contract, QStringLiteral("O'Neil 100%"));
    for (const char* field : {"%", "_", "'"})
        store.add_field(quoted, QString::fromLatin1(field));
    // A second block of the same name in one template is a category of its own.
    store.add_field(store.add_category(act, QStringLiteral("Стороны")), QStringLiteral("Свидетель"));
    // The nested calls run from the inside out: template, then category, then field. The next
    // statement differs in the case of the template's first letter, which makes two templates of
    // one name.
    store.add_field(store.add_category(store.add_template(QStringLiteral("Двойной"), QString()), QStringLiteral("Первый")), QStringLiteral("А"));
    store.add_field(store.add_category(store.add_template(QStringLiteral("двойной"), QString()), QStringLiteral("Второй")), QStringLiteral("Б"));
    store.add_template(QStringLiteral("Пустой"), QString());
}

void tst_TemplateStore::categoriesAndFields()
{
    QFETCH(QString, templateName);
    QFETCH(QStringList, expected);

    TemplateStore store(location());
    addCategoriesAndFields(store);
    // Each category is flattened to one line of text, so a single comparison covers the order of
    // the categories, their fields and the order of those fields.
    QStringList got;
    for (const CategoryRow& category : store.list_categories(templateName))
        got << category.name + QStringLiteral(": ") + store.list_fields(category.id).join(QStringLiteral(", "));
    QCOMPARE(got, expected);
    // A key that belongs to no category gives an empty list, not an exception.
    QVERIFY(store.list_fields(999999).isEmpty());
}

void tst_TemplateStore::listContents()
{
    TemplateStore store(location());
    // Asked before anything is added, so an empty catalogue is covered as well.
    QVERIFY(store.list_contents().isEmpty());
    addCategoriesAndFields(store);
    // The one template here with an explicit kind. Those made with add_template come out as
    // "клиентский", so the expected list shows that each template brings its own kind.
    store.add_template_of_kind(QStringLiteral("Бланк"), QString(), standardKind());

    QStringList got;
    qint64 previous = 0;
    for (const TemplateContents& contents : store.list_contents()) {
        // The comparison is strict, so a template listed twice, once for each of its categories
        // for instance, fails here. Starting from 0 also requires the first key to be positive.
        QVERIFY(contents.key > previous); // by key
        previous = contents.key;
        QStringList categories;
        for (const CategoryFields& category : contents.categories) {
            categories << category.name + QStringLiteral(": ") + category.fields.join(QStringLiteral(", "));
            QCOMPARE(category.fields, store.list_fields(category.id)); // the keys are the categories' own
        }
        got << contents.name + QStringLiteral(" (") + contents.kind + QStringLiteral(") ") + categories.join(QStringLiteral(" | "));
    }
    // Templates without categories must be listed too. Their joined category text is empty, which
    // is why those two lines end with a space.
    QCOMPARE(got, (QStringList{
                      QStringLiteral("Акт (клиентский) Стороны: Заказчик, Исполнитель | Сумма: Цифрами, Прописью | Стороны: Свидетель"),
                      QStringLiteral("Договор (клиентский) Стороны: Арендатор | O'Neil 100%: %, _, '"),
                      QStringLiteral("Двойной (клиентский) Первый: А"),
                      QStringLiteral("двойной (клиентский) Второй: Б"),
                      QStringLiteral("Пустой (клиентский) "),
                      QStringLiteral("Бланк (стандарт) "),
                  }));
}

// What is wrong with the catalogue's name index. A file's is read as another program would
// read it; a server keeps its own, so there it must be there and serve the store's lookups.
QString tst_TemplateStore::nameIndexProblem() const
{
    // No schema means the engine is the file, which the helper checks by its path.
    if (!m_engines.schema())
        return fileNameIndexProblem(location().text());
    // With only a few rows PostgreSQL would prefer a sequential scan whether or not the index is
    // usable. The setting makes such scans look very expensive without forbidding them, so if the
    // index does not fit the query, the plan still shows a sequential scan. It lasts for the
    // session and is therefore reset below.
    m_engines.schema()->sql(QStringLiteral("SET enable_seqscan = off")); // what a large catalogue would choose
    QString plan;
    // PostgreSQL uses an index on an expression only when the query contains the same expression,
    // so the column goes through postgresFold here just as the sought name does. Both arguments
    // are given to one arg() call, which substitutes them in a single pass and does not look for
    // markers inside the inserted SQL.
    for (const QStringList& row : m_engines.schema()->sql(QStringLiteral("EXPLAIN SELECT id FROM inform_examp WHERE %1 = %2 ORDER BY id")
                                                     .arg(postgresFold(QStringLiteral("name_examp")),
                                                          postgresFold(QStringLiteral("'акт'")))))
        plan += row.join(QLatin1Char(' ')) + QLatin1Char('\n');
    m_engines.schema()->sql(QStringLiteral("RESET enable_seqscan"));
    // Covers both forms a plan can take: "Index Scan using" a name and "Bitmap Index Scan on" a
    // name. Only the beginning of the index's name is fixed, and whatever follows it may vary.
    static const QRegularExpression throughIndex(QStringLiteral("Index Scan (using|on) inform_examp_name_"));
    // An empty result means no problem. Otherwise the whole plan is returned, so that the failure
    // message shows what the server chose instead.
    return plan.contains(throughIndex) ? QString() : plan;
}

void tst_TemplateStore::nameIndexFollowsEveryWrite_data()
{
    // Selects the branch of the test that does the writing. "rollback" has no comparison of its
    // own and falls into the last else.
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("found"); // each found once, looked up in other letter case
    QTest::addColumn<QStringList>("notFound");

    QTest::newRow("add") << "add" << QStringList{"Новый", "Акт приёмки"} << QStringList{};
    QTest::newRow("rename") << "rename" << QStringList{"Акт сдачи", "Счёт"} << QStringList{"Акт приёмки"};
    // Old and new spelling are the same name to a lookup, so nothing can be listed as not found.
    // That the row was really rewritten shows in the comparison of the stored name.
    QTest::newRow("rename of letter case only") << "rename case" << QStringList{"АКТ ПРИЁМКИ"} << QStringList{};
    // The old name is the beginning of the new one, but must no longer be found, as
    // template_exists wants the whole name.
    QTest::newRow("edit") << "edit" << QStringList{"Счёт-фактура"} << QStringList{"Счёт"};
    QTest::newRow("remove") << "remove" << QStringList{"Счёт"} << QStringList{"Акт приёмки"};
    QTest::newRow("copy into it") << "copy" << QStringList{"Акт приёмки", "Счёт"} << QStringList{};
    QTest::newRow("rolled back") << "rollback" << QStringList{"Акт приёмки"} << QStringList{"Брошенный"};
}

void tst_TemplateStore::nameIndexFollowsEveryWrite()
{
    QFETCH(QString, write);
    QFETCH(QStringList, found);
    QFETCH(QStringList, notFound);

    // Adds two templates and returns their keys, the first for the removal and the second for the
    // edit. The first also gets a category and a field, so removing or copying it involves
    // dependent rows.
    const auto seedTwo = [](TemplateStore& store) {
        const qint64 act = store.add_template(QStringLiteral("Акт приёмки"), QString());
        store.add_field(store.add_category(act, QStringLiteral("Стороны")), QStringLiteral("Заказчик"));
        return std::pair{act, store.add_template(QStringLiteral("Счёт"), QString())};
    };
    TemplateStore store(location());
    if (write == QLatin1String("copy")) {
        // The source is a file whichever engine is being tested. The target stays unseeded in this
        // branch because copyFrom refuses a catalogue that already has rows.
        TemplateStore source(StoreLocation::file(m_engines.filePath(QStringLiteral("source.mdb"))));
        seedTwo(source);
        store.copyFrom(source);
    } else {
        const auto [act, invoice] = seedTwo(store);
        if (write == QLatin1String("add"))
            store.add_template(QStringLiteral("Новый"), QString());
        else if (write == QLatin1String("rename"))
            store.rename_template(QStringLiteral("акт ПРИЁМКИ"), QStringLiteral("Акт сдачи"));
        else if (write == QLatin1String("rename case"))
            store.rename_template(QStringLiteral("Акт приёмки"), QStringLiteral("АКТ ПРИЁМКИ"));
        else if (write == QLatin1String("edit"))
            store.update_template(invoice, QStringLiteral("Счёт-фактура"), QStringLiteral("С НДС"));
        else if (write == QLatin1String("remove"))
            store.remove_template(act);
        else {
            // Goes out of scope at the end of this branch without a commit, which rolls the
            // addition back. The name must then be missing from the table and the index alike.
            TemplateStore::Transaction abandoned(store);
            store.add_template(QStringLiteral("Брошенный"), QString());
        }
    }
    for (const QString& name : found) {
        // "ё" typed as "е" and a combining diaeresis is the same name.
        const QString asTyped = name.toLower().normalized(QString::NormalizationForm_D);
        const QList<qint64> keys = store.template_keys(asTyped);
        // Exactly one key: none would mean the index missed the write, two that an old entry was
        // left behind. The check also guards keys[0] below, since a failed QCOMPARE leaves the
        // function.
        QCOMPARE(keys.size(), 1);
        // Compared exactly, letter case included, so this proves the stored spelling and not just
        // that the lookup succeeded.
        QCOMPARE(store.find_template(keys[0])->name, name);
        QVERIFY(store.template_exists(name.toUpper()));
    }
    for (const QString& name : notFound)
        QVERIFY2(!store.template_exists(name), qPrintable(name));
    // The lookups above could succeed by reading the whole table, so the index is examined
    // separately.
    const QString problem = nameIndexProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_TemplateStore::transactionIsAllOrNothing()
{
    TemplateStore store(location());
    {
        TemplateStore::Transaction transaction(store);
        const qint64 key = store.add_template(QStringLiteral("Брошенный"), QString());
        store.add_field(store.add_category(key, QStringLiteral("К")), QStringLiteral("П"));
        // no commit: gone
    }
    try {
        // The exception leaves the block before any commit. Unwinding destroys the transaction
        // first, and only then does the catch run, so the addition is already undone there.
        TemplateStore::Transaction transaction(store);
        store.add_template(QStringLiteral("Прерванный"), QString());
        throw std::runtime_error("копирование не удалось");
    } catch (const std::runtime_error&) {
    }
    // Asked of the same store, which has to be usable after two transactions were rolled back.
    QVERIFY(store.list_templates(TemplateFilter::all()).isEmpty());
    QVERIFY(store.list_categories(QStringLiteral("Брошенный")).isEmpty());
    {
        TemplateStore::Transaction transaction(store);
        const qint64 key = store.add_template(QStringLiteral("Сохранённый"), QString());
        store.add_field(store.add_category(key, QStringLiteral("К")), QStringLiteral("П"));
        // Has to come before the end of the block, because a transaction that is destroyed
        // uncommitted takes its rows with it.
        transaction.commit();
    }
    TemplateStore other(location()); // seen from another connection too
    QCOMPARE(namesOf(other.list_templates(TemplateFilter::all())), QStringList{QStringLiteral("Сохранённый")});
    const QList<CategoryRow> categories = other.list_categories(QStringLiteral("Сохранённый"));
    QCOMPARE(categories.size(), 1);
    QCOMPARE(other.list_fields(categories[0].id), QStringList{QStringLiteral("П")});
}

void tst_TemplateStore::writerWaitsForAnotherProcess()
{
    TemplateStore store(location());
    // Declared outside the block, as the process finishes only after the transaction in it has
    // ended.
    QProcess writer;
    {
        TemplateStore::Transaction transaction(store);
        // Written before the other process is started, so the lock is already held when that
        // process first tries to write.
        store.add_template(QStringLiteral("Наш"), QString());
        // The writer program gets the catalogue's location, then a command, a name and a count.
        // "add", "Их" and "1" give the single row "Их-1".
        writer.start(QStringLiteral(VORMID_STORE_WRITER),
                     writerLocation(location()) + QStringList{QStringLiteral("add"), QStringLiteral("Их"), QStringLiteral("1")});
        QVERIFY(writer.waitForStarted());
        QByteArray output;
        // Every read empties the pipe, so the output is collected over the polls. Otherwise a
        // "ready" that arrives in two pieces would never be recognised.
        QTRY_VERIFY2_WITH_TIMEOUT((output += writer.readAllStandardOutput()).contains("ready"),
                                  qPrintable(output + writer.readAllStandardError()), 60000);
        // The other process is now trying to write while we hold the lock.
        QTest::qWait(1000);
        // Had the writer not waited for the lock, it would have had a second to finish. Still
        // running means it is being held back.
        QCOMPARE(writer.state(), QProcess::Running);
        // Must come before waitForFinished: the writer cannot finish while the lock is held, so
        // waiting for it first would only run into the timeout.
        transaction.commit();
    }
    QVERIFY(writer.waitForFinished(30000));
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0, writer.readAllStandardError().constData());
    // Our row comes first because it was written while the other process was still waiting.
    QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), (QStringList{QStringLiteral("Наш"), QStringLiteral("Их-1")}));
}

void tst_TemplateStore::concurrentWritersLoseNoRow()
{
    constexpr int perWriter = 60;
    TemplateStore store(location());
    // Creates the tables before any writer starts, so the processes compete over rows and not over
    // setting up the catalogue.
    store.open();
    QList<QProcess*> writers;
    for (const char* prefix : {"А", "Б"}) {
        // The test object is the parent, so a process is still deleted when a failed check leaves
        // the function before the delete below.
        auto* writer = new QProcess(this);
        writer->start(QStringLiteral(VORMID_STORE_WRITER),
                      writerLocation(location())
                          + QStringList{QStringLiteral("add"), QString::fromUtf8(prefix), QString::number(perWriter)});
        QVERIFY(writer->waitForStarted());
        writers << writer;
    }
    // This process writes at the same time, with single statements and with transactions.
    for (int i = 1; i <= perWriter; ++i) {
        // Odd numbers go in as single statements and even ones inside an explicit transaction,
        // thirty of each, so both ways of writing meet the other processes.
        if (i % 2) {
            store.add_template(QStringLiteral("В-%1").arg(i), QString());
        } else {
            TemplateStore::Transaction transaction(store);
            store.add_template(QStringLiteral("В-%1").arg(i), QString());
            transaction.commit();
        }
        // Readers meanwhile always get a complete answer.
        store.list_templates(TemplateFilter::nameContains(QStringLiteral("а-")));
    }
    for (QProcess* writer : writers) {
        QVERIFY(writer->waitForFinished(120000));
        QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                 writer->readAllStandardError().constData());
        delete writer;
    }
    const QList<TemplateRow> rows = store.list_templates(TemplateFilter::all());
    // Two processes and this one add 60 rows each, so 180 are expected. Fewer means a write was
    // lost, more that one was repeated.
    QCOMPARE(rows.size(), 3 * perWriter);
    for (const char* prefix : {"А", "Б", "В"}) {
        // Each writer's rows in the order it added them.
        QStringList mine;
        for (const TemplateRow& row : rows) {
            if (row.name.startsWith(QString::fromUtf8(prefix) + QLatin1Char('-')))
                mine << row.name;
        }
        QStringList expected;
        for (int i = 1; i <= perWriter; ++i)
            expected << QStringLiteral("%1-%2").arg(QString::fromUtf8(prefix)).arg(i);
        // How the three writers' rows interleave is left open, since it depends on timing. Within
        // one prefix, though, the numbers must run from 1 to 60 without a gap.
        QCOMPARE(mine, expected);
    }
    // The writer program gives its templates a category with two fields. The last one, "Б-60", is
    // looked at to see that the dependent rows arrived together with the template.
    const QList<CategoryRow> categories = store.list_categories(QStringLiteral("Б-%1").arg(perWriter));
    QCOMPARE(categories.size(), 1);
    QCOMPARE(store.list_fields(categories[0].id), (QStringList{QStringLiteral("первое"), QStringLiteral("второе")}));
}

void tst_TemplateStore::sameNameRegisteredAtOnce()
{
    // Two workstations register one name at one moment. Each looks for the name and adds
    // it within a transaction, pausing between the two: only the store's lock keeps the
    // second from finding the name free too.
    TemplateStore store(location());
    // With the tables made beforehand, the two processes have only the name to compete for.
    store.open();
    const QStringList writer =
        writerLocation(location()) + QStringList{QStringLiteral("register"), QStringLiteral("Общий"), QStringLiteral("500")};
    QList<vormid::test::Finished> finished;
    // The same arguments are given twice, so the two runs differ in nothing but timing. They are
    // held back and released together, and their results are returned in finished.
    vormid::test::runReleasedByPipe(QStringLiteral(VORMID_STORE_WRITER), {writer, writer}, finished);
    QList<int> codes;
    for (const vormid::test::Finished& run : finished)
        codes << run.exitCode;
    // Which process wins is a matter of chance, so the exit codes are sorted before they are
    // compared.
    std::sort(codes.begin(), codes.end());
    QCOMPARE(codes, (QList<int>{0, 3})); // one added it, the other found it there
    QCOMPARE(namesOf(store.list_templates(TemplateFilter::all())), QStringList{QStringLiteral("Общий")});
    // One category shows that the process that came second added nothing beneath the existing
    // template either.
    QCOMPARE(store.list_categories(QStringLiteral("Общий")).size(), 1);
}

void tst_TemplateStore::copyToTheOtherEngine_data()
{
    QTest::addColumn<bool>("targetHasTables");
    QTest::newRow("target without tables") << false;
    QTest::newRow("target with empty tables") << true;
}

// This engine's catalogue into the other engine's: the file onto the server, or back.
void tst_TemplateStore::copyToTheOtherEngine()
{
    QFETCH(bool, targetHasTables);
    // Declared before the target store and therefore destroyed after it, so the schema object
    // outlives the store that works in it.
    std::unique_ptr<PostgresSchema> otherSchema;
    // Without a schema this run's own engine is the file, so the target must be a server and gets
    // a schema of its own. In the other case the target becomes a file next to this run's other
    // files.
    if (!m_engines.schema()) {
        otherSchema = std::make_unique<PostgresSchema>();
        QVERIFY2(otherSchema->error().isEmpty(), qPrintable(otherSchema->error()));
    }
    const StoreLocation targetLocation = otherSchema ? StoreLocation::server(otherSchema->connection())
                                                     : StoreLocation::file(m_engines.filePath(QStringLiteral("copy.mdb")));

    TemplateStore source(location());
    {
        // A rolled-back addition: on a server its keys are used up, leaving a gap.
        TemplateStore::Transaction abandoned(source);
        // The used-up keys matter for the comparison of keys further down: a copy that numbered
        // its rows afresh would not reproduce the gap.
        source.add_category(source.add_template(QStringLiteral("Брошенный"), QString()), QStringLiteral("К"));
    }
    seed(source);
    const qint64 act = source.add_template(QStringLiteral("Акт"), QString());
    const qint64 sides = source.add_category(act, QStringLiteral("Стороны"));
    const qint64 sum = source.add_category(act, QStringLiteral("Сумма"));
    for (const char* field : {"Заказчик", "%", "Исполнитель"})
        source.add_field(sides, QString::fromUtf8(field));
    source.add_field(sum, QStringLiteral("Прописью"));
    source.add_field(sides, QStringLiteral("Свидетель")); // after a field of another category
    source.mark_repeating(sum);
    // The register of documents comes along.
    JournalEntry made;
    // The milliseconds are there on purpose: the copied time is compared for equality, so an
    // engine that kept whole seconds only would fail.
    made.madeAt = QDateTime(QDate(2026, 3, 5), QTime(14, 30, 1, 250));
    made.templateKey = act;
    made.templateName = QStringLiteral("Акт");
    made.documentName = QStringLiteral("Акт 1");
    made.documentPath = QStringLiteral("/документы/Акт/Акт 1.docx");
    made.number = 7;
    made.fields = {{"Стороны", "Заказчик", "ООО «Ромашка»"}};
    {
        // Both entries are recorded within one transaction. They share a document path, which is
        // what makes the second replace the first.
        TemplateStore::Transaction recording(source);
        source.journal().record(made);
        made.documentName = QStringLiteral("Акт 1, снова"); // replaces the first
        made.number = 8;
        source.journal().record(made);
        recording.commit();
    }

    TemplateStore target(targetLocation);
    // open() creates the tables. In the other data row copyFrom meets a target without them and
    // has to create them itself.
    if (targetHasTables)
        target.open();
    const TemplateStore::CopiedRows copied = target.copyFrom(source);
    // Nine seeded templates and "Акт" make ten; the abandoned one does not count. The fields are
    // four in the first category and one in the second, and the replaced document is counted along
    // with its successor.
    QCOMPARE(copied.templates, qint64(kSeed.size() + 1));
    QCOMPARE(copied.categories, 2);
    QCOMPARE(copied.fields, 5);
    QCOMPARE(copied.documents, 2);
    const QList<JournalEntry> copiedRows = target.journal().list({}, 10);
    const QList<JournalEntry> sourceRows = source.journal().list({}, 10);
    // Also protects the loop below, which indexes both lists up to 2.
    QCOMPARE(copiedRows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(copiedRows[i].id, sourceRows[i].id);
        QCOMPARE(copiedRows[i].madeAt, sourceRows[i].madeAt);
        QCOMPARE(copiedRows[i].documentName, sourceRows[i].documentName);
        QCOMPARE(copiedRows[i].number, sourceRows[i].number);
        QCOMPARE(copiedRows[i].replaced, sourceRows[i].replaced);
        QCOMPARE(copiedRows[i].fields, sourceRows[i].fields);
    }
    // The entries used numbers 7 and 8 for this template in 2026, so 9 is next. This works only if
    // the copied entries still refer to the template by the same key.
    QCOMPARE(target.journal().nextNumber(act, 2026), 9);
    // The word sought occurs in a field's value, where it is capitalised, so this covers both the
    // search through fields and its disregard of letter case. The replaced entry is found as well.
    QCOMPARE(target.journal().list({QStringLiteral("ромашка"), {}, {}, {}}, 10).size(), 2);

    QCOMPARE(namesOf(target.list_templates(TemplateFilter::all())), namesOf(source.list_templates(TemplateFilter::all())));
    // This description has a line break in it, which must survive the way through both engines.
    QCOMPARE(target.list_templates(TemplateFilter::all()).at(0).description, kSeed[0].description);
    QCOMPARE(namesOf(target.list_templates(TemplateFilter::ofKind(QStringLiteral("стандарт")))),
             namesOf(source.list_templates(TemplateFilter::ofKind(QStringLiteral("стандарт")))));
    // The name is sought in lower case, so the target must fold names for the copied rows as well
    // as for its own.
    const QList<CategoryRow> categories = target.list_categories(QStringLiteral("акт"));
    QCOMPARE(categories.size(), 2);
    QCOMPARE(categories[0].id, sides); // the same keys
    QCOMPARE(categories[1].id, sum);
    QVERIFY(!categories[0].repeating);
    QVERIFY(categories[1].repeating); // the mark comes along
    // The last field was added after one of the other category and must still come at the end of
    // this list.
    QCOMPARE(target.list_fields(sides), (QStringList{"Заказчик", "%", "Исполнитель", "Свидетель"}));
    QCOMPARE(target.list_fields(sum), QStringList{QStringLiteral("Прописью")});

    // Keys made afterwards come after the copied ones.
    const qint64 next = target.add_template(QStringLiteral("Новый"), QString());
    // In PostgreSQL, inserting rows with explicit keys does not advance the sequence that hands
    // out new ones. Unless the copy moves it past the highest copied key, the next addition would
    // be given a key already in use.
    QVERIFY2(next > act, qPrintable(QStringLiteral("%1 after %2").arg(next).arg(act)));
    // Categories have keys of their own, so the same is checked for them separately.
    QVERIFY(target.add_category(next, QStringLiteral("Н")) > sum);
    {
        TemplateStore::Transaction recording(target);
        // A path not used before, so this entry replaces neither of the copied ones.
        made.documentPath = QStringLiteral("/документы/Акт/Акт 2.docx");
        made.number = 9;
        QVERIFY(target.journal().record(made) > copiedRows[0].id);
        recording.commit();
    }

    // A catalogue with rows is never copied into, and stays as it was.
    const QStringList before = namesOf(target.list_templates(TemplateFilter::all()));
    try {
        // The target has rows by now, so this must throw. Should it return, QFAIL records the
        // failure; that is not a StoreError, so the handler below cannot hide it.
        target.copyFrom(source);
        QFAIL("copied into a catalogue with rows");
    } catch (const StoreError& e) {
        // Checks for the refusal meant here, so that a StoreError with some other cause does not
        // pass for it.
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("не пуста")), e.what());
    }
    QCOMPARE(namesOf(target.list_templates(TemplateFilter::all())), before);
}

QTEST_GUILESS_MAIN(tst_TemplateStore)
#include "tst_TemplateStore.moc"
