// CSV tables as spreadsheets write them: separators, quotes, line breaks inside fields, a
// byte order mark, blanks; and the CSV written for a Russian spreadsheet read back.

#include "tables/CsvTable.h"
#include "tables/TableFile.h"

#include "tables/ShownRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vormid::tables;

// Feeds CSV text to the table reader and compares what comes back with the expected rows, written
// as one string per row. Two slots are table-driven: a function ending in _data lists inputs and
// expectations, and Qt Test runs its partner once per entry. The other slots build their input in
// code: a table as long as the default limit allows, a table written and read back, and real files
// in a temporary directory. Refusals are expected as std::runtime_error, and the cases share no
// state.
class tst_CsvTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spellings_data();
    void spellings();
    void refusals_data();
    void refusals();
    void aHundredThousandRowsUnderTheHeader();
    void writtenReadBack();
    void files();
};

namespace {


} // namespace

void tst_CsvTable::spellings_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("comma, CR LF") << QByteArray("a,b\r\n1,2\r\n") << QStringList{"1:a|b", "2:1|2"};
    QTest::newRow("semicolon, BOM, LF") << QByteArray("\xEF\xBB\xBF\xD0\x94\xD0\xBE\xD0\xBA;x\n1;2\n")
                                        << QStringList{QStringLiteral("1:Док|x"), "2:1|2"};
    QTest::newRow("tab, no last line end") << QByteArray("a\tb\n1,5\t2") << QStringList{"1:a|b", "2:1,5|2"};
    // The header holds one comma and two semicolons, so the semicolon splits the whole file. The
    // second row has one of each and still splits only at the semicolon, giving two cells under
    // three headings.
    QTest::newRow("the header's most frequent separator") << QByteArray("a,1;b;c\nx,y;z\n")
                                                          << QStringList{"1:a,1|b|c", "2:x,y|z"};
    QTest::newRow("separator inside quotes is no separator") << QByteArray("\"a;b\",c,d\n1,2,3\n")
                                                              << QStringList{"1:a;b|c|d", "2:1|2|3"};
    QTest::newRow("doubled quotes") << QByteArray("a;\"он сказал \"\"да\"\"\"\n")
                                    << QStringList{QStringLiteral("1:a|он сказал \"да\"")};
    // The number counts rows, not physical lines: the quoted CR LF stays in the cell, and the row
    // after it is 3 although it starts on the fourth line.
    QTest::newRow("line break inside quotes: one row") << QByteArray("a;b\r\n\"1\r\n2\";x\r\ny;z\r\n")
                                                        << QStringList{"1:a|b", "2:1\r\n2|x", "3:y|z"};
    // Rows that are empty or hold only blanks are left out but still counted: 2, 3 and 4 vanish
    // before "1;2". A lone CR ends a row too, so the second CR makes the empty row 6, and "3;4" is
    // 7.
    QTest::newRow("empty lines keep the numbers") << QByteArray("a;b\n\n;\n  ;  \r\n1;2\r\r3;4\n")
                                                  << QStringList{"1:a|b", "5:1|2", "7:3|4"};
    QTest::newRow("an empty CR LF line is one row") << QByteArray("a;b\r\n\r\n\r\n1;2\r\n\r\n3;4\r\n")
                                                    << QStringList{"1:a|b", "4:1|2", "6:3|4"};
    QTest::newRow("blanks kept, empty fields kept") << QByteArray(" a ;\" b \";;c\n")
                                                    << QStringList{"1: a | b ||c"};
    QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << QStringList{};
}

void tst_CsvTable::spellings()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, rows);
    QCOMPARE(vormid::test::shownRows(readCsv(std::string_view(csv.constData(), std::size_t(csv.size())))), rows);
}

void tst_CsvTable::refusals_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<int>("maxCells");
    QTest::addColumn<QString>("reason");

    // The first byte opens a two-byte UTF-8 sequence, and the second is no continuation byte, so
    // the text cannot be UTF-8.
    QTest::newRow("Windows-1251") << QByteArray("\xc4\xee\xea;x\n") << 100 << 1000 << QStringLiteral("UTF-8");
    // The header and three rows are within a limit of three; a fourth is not.
    QTest::newRow("too many rows") << QByteArray("a\nb\nc\nd\ne\n") << 3 << 1000 << QStringLiteral("строк");
    // Two rows of three make six cells, one over the limit of five; the header's cells count here,
    // while the row limit leaves the header out.
    QTest::newRow("too many cells") << QByteArray("a;b;c\nd;e;f\n") << 100 << 5 << QStringLiteral("ячеек");
}

void tst_CsvTable::refusals()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, maxRows);
    QFETCH(int, maxCells);
    QFETCH(QString, reason);
    TableLimits limits;
    limits.rows = std::uint64_t(maxRows);
    limits.cells = std::uint64_t(maxCells);
    try {
        readCsv(std::string_view(csv.constData(), std::size_t(csv.size())), limits);
        // Reached only if nothing was thrown, so a reader that accepts the input fails the case.
        QFAIL("the table was read");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
    }
}

// As many documents as the limit says, with their header: the default limit, exactly.
void tst_CsvTable::aHundredThousandRowsUnderTheHeader()
{
    const std::uint64_t rows = TableLimits{}.rows;
    // Pins the default itself, so a changed limit shows up here and not as a puzzling failure
    // below.
    QCOMPARE(rows, std::uint64_t(100'000));
    std::string csv = "Документ\n";
    for (std::uint64_t r = 1; r <= rows; ++r)
        csv += "д" + std::to_string(r) + "\n";
    const Table table = readCsv(csv);
    QCOMPARE(std::uint64_t(table.rows.size()), rows + 1);
    QCOMPARE(table.rows.last().number, int(rows + 1));
    // One more line makes 100,001 rows under the header, the first count to be refused.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, readCsv(csv + "лишний\n"));
}

void tst_CsvTable::writtenReadBack()
{
    // The cells hold what needs care in a semicolon-separated file: quotes, the separator itself,
    // outer blanks, a line break and a decimal comma.
    const QList<QStringList> rows{
        {QStringLiteral("Документ"), QStringLiteral("Стороны: Покупатель"), QStringLiteral("Цена")},
        {QStringLiteral("Договор 1"), QStringLiteral("ООО \"Ромашка\"; филиал"), QStringLiteral(" 150 000 ")},
        {QStringLiteral("Договор 2"), QStringLiteral("две\nстроки"), QStringLiteral("0,5")},
    };
    const QByteArray csv = csvText(rows);
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QVERIFY(csv.contains(QStringLiteral("Документ;Стороны: Покупатель;Цена\r\n").toUtf8()));
    // One CR LF ends each row, the last included; the break inside "две\nстроки" must stay a bare
    // LF, or the count would be four.
    QCOMPARE(csv.count("\r\n"), 3);
    const Table table = readCsv(std::string_view(csv.constData(), std::size_t(csv.size())));
    QCOMPARE(table.rows.size(), 3);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(table.rows.at(i).number, int(i + 1));
        QCOMPARE(table.rows.at(i).cells, rows.at(i));
    }
}

void tst_CsvTable::files()
{
    QTemporaryDir dir;
    // The extension is in capitals, so both writing and reading have to recognise it regardless of
    // case.
    const QString path = dir.filePath(QStringLiteral("таблица.CSV"));
    writeTableFile(path, {{QStringLiteral("a"), QStringLiteral("b")}});
    QCOMPARE(vormid::test::shownRows(readTableFile(path)), QStringList{"1:a|b"});
    QVERIFY(!tableFormatOf(dir.filePath(QStringLiteral("t.ods"))));

    QFile big(dir.filePath(QStringLiteral("big.csv")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(2048, 'x'));
    // Closing flushes the 2048 bytes to disk, so that the reader meets the full size, twice the
    // limit of 1024 set below.
    big.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    TableLimits small;
    small.fileSize = 1024;
    for (const QString& refused : {dir.filePath(QStringLiteral("missing.csv")), dir.filePath(QStringLiteral("t.ods")),
                                   big.fileName(), dir.filePath(QStringLiteral("folder.csv"))}) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, readTableFile(refused, small));
    }
}

QTEST_GUILESS_MAIN(tst_CsvTable)
#include "tst_CsvTable.moc"
