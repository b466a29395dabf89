// The mark of a repeating category, kept in a table of our own beside the three: on both
// engines, read with the categories, gone with them, made by the first mark only, and a table of
// its name that is not ours left alone.

#include "store/StoreTestUtil.h"
#include "store/TemplateStore.h"
#include "util/EmptyCatalogue.h"

#include <QTest>

#include <memory>

using namespace vormid::store;
using vormid::test::EmptyCatalogue;

class tst_CategoryMarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { vormid::test::bothEngines(); }
    void init();
    void cleanup() { m_catalogue.reset(); }

    void marksAreReadWithTheirCategories();
    void foreignTableIsLeftAlone();

private:
    std::unique_ptr<EmptyCatalogue> m_catalogue;
};

void tst_CategoryMarks::init()
{
    QFETCH_GLOBAL(bool, server);
    m_catalogue = std::make_unique<EmptyCatalogue>(server);
    QVERIFY2(m_catalogue->error().isEmpty(), qPrintable(m_catalogue->error()));
}

namespace {

QList<bool> marksOf(const QList<CategoryRow>& categories)
{
    QList<bool> marks;
    for (const CategoryRow& category : categories)
        marks << category.repeating;
    return marks;
}

} // namespace

void tst_CategoryMarks::marksAreReadWithTheirCategories()
{
    TemplateStore store(m_catalogue->location());
    const qint64 invoice = store.add_template(QStringLiteral("Счёт"), QString());
    const qint64 parties = store.add_category(invoice, QStringLiteral("Стороны"));
    const qint64 goods = store.add_category(invoice, QStringLiteral("Товары"));
    store.add_category(invoice, QStringLiteral("Подписи"));
    store.add_field(parties, QStringLiteral("Покупатель"));
    store.add_field_of_type(goods, QStringLiteral("Наименование"), QStringLiteral("Текст"));
    store.add_field_of_type(goods, QStringLiteral("Сумма"), QStringLiteral("Сумма"));

    // An older catalogue: every category reads as it always did, and reading makes nothing.
    const QStringList three = vormid::test::tablesOf(*m_catalogue);
    QCOMPARE(marksOf(store.list_categories_of(invoice)), (QList<bool>{false, false, false}));
    QCOMPARE(marksOf(store.list_categories(QStringLiteral("счёт"))), (QList<bool>{false, false, false}));
    store.remove_categories(store.add_template(QStringLiteral("Другой"), QString()));
    QCOMPARE(vormid::test::tablesOf(*m_catalogue), three);

    store.mark_repeating(goods);
    QVERIFY(vormid::test::tablesOf(*m_catalogue).contains(QStringLiteral("vormid_repeating")));
    TemplateStore other(m_catalogue->location()); // another workstation
    QCOMPARE(marksOf(other.list_categories_of(invoice)), (QList<bool>{false, true, false}));
    QCOMPARE(marksOf(other.list_categories(QStringLiteral("СЧЁТ"))), (QList<bool>{false, true, false}));
    QList<bool> listed;
    for (const CategoryFields& category : other.list_contents().value(0).categories)
        listed << category.repeating;
    QCOMPARE(listed, (QList<bool>{false, true, false}));
    const QList<FieldRow> fields = other.list_field_rows(goods);
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[1].name, QStringLiteral("Сумма"));
    QCOMPARE(fields[1].type, QStringLiteral("Сумма"));
    QCOMPARE(other.list_field_rows(parties).value(0).type, QStringLiteral("Текст"));

    // A mark goes with its category: a category made afterwards is not marked.
    store.remove_template(invoice);
    QCOMPARE(vormid::test::executeIn(*m_catalogue, QStringLiteral("SELECT count(*) FROM vormid_repeating")),
             (QList<QStringList>{{QStringLiteral("0")}}));
    const qint64 again = store.add_template(QStringLiteral("Счёт"), QString());
    store.add_category(again, QStringLiteral("Товары"));
    QCOMPARE(marksOf(store.list_categories_of(again)), QList<bool>{false});
}

void tst_CategoryMarks::foreignTableIsLeftAlone()
{
    TemplateStore store(m_catalogue->location());
    const qint64 key = store.add_template(QStringLiteral("Акт"), QString());
    const qint64 works = store.add_category(key, QStringLiteral("Работы"));
    vormid::test::executeIn(*m_catalogue, QStringLiteral("CREATE TABLE vormid_repeating (id integer, name text)"));
    vormid::test::executeIn(*m_catalogue, QStringLiteral("INSERT INTO vormid_repeating VALUES (%1, 'чужое')").arg(works));

    // The templates read as without marks; a mark is refused with the reason, and the table stays.
    QCOMPARE(marksOf(store.list_categories_of(key)), QList<bool>{false});
    try {
        store.mark_repeating(works);
        QFAIL("a table not ours was written");
    } catch (const StoreError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("не таблица категорий-таблиц Vormid")), e.what());
    }
    store.remove_categories(key);
    QVERIFY(store.list_categories_of(key).isEmpty());
    QCOMPARE(vormid::test::executeIn(*m_catalogue, QStringLiteral("SELECT id, name FROM vormid_repeating")),
             (QList<QStringList>{{QString::number(works), QStringLiteral("чужое")}}));
}

QTEST_GUILESS_MAIN(tst_CategoryMarks)
#include "tst_CategoryMarks.moc"
