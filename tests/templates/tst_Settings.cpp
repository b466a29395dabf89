/*
 * Checks that one text value survives in a file as its first line: readers stop at the first line
 * break, and the writer stores UTF-8 closed by CR LF. Rows from the _data functions feed the
 * reading and round-trip tests, while the others cover missing files, folders in a file's place
 * and refused writes. The tests share one temporary folder, so file names are reused only where
 * the test rewrites the file first.
 */
#include "templates/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vormid::templates;

class tst_Settings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFirstLine_data();
    void readsFirstLine();
    void missingFileGivesEmpty();
    void unreadableFileIsReported();
    void writeRoundTrip_data();
    void writeRoundTrip();
    void writeReplacesSeveralLines();
    void writeRefusesLineBreak();
    void writeFailureNamesFileAndKeepsOld();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void putBytes(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        // Truncate matters because way.txt is reused: bytes from a longer earlier row would
        // otherwise follow the new ones.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QTemporaryDir m_dir;
};

void tst_Settings::readsFirstLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CR LF") << QByteArray("/home/u/шаблоны\r\n") << QStringLiteral("/home/u/шаблоны");
    QTest::newRow("LF only") << QByteArray("/a/b\n/c") << QStringLiteral("/a/b");
    // A lone CR ends the line as well, so of "/a/b\r/c" only the first four characters are
    // expected.
    QTest::newRow("CR only") << QByteArray("/a/b\r/c") << QStringLiteral("/a/b");
    QTest::newRow("no line break") << QByteArray("/a/b") << QStringLiteral("/a/b");
    QTest::newRow("several lines") << QByteArray("/first\r\n/second\r\n") << QStringLiteral("/first");
    QTest::newRow("blanks kept") << QByteArray("  /a b \r\n") << QStringLiteral("  /a b ");
    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("empty first line") << QByteArray("\r\n/second\r\n") << QString();
    // The 10000 characters must come back whole, which a reader with a smaller fixed buffer would
    // cut short.
    QTest::newRow("long line") << QByteArray(10000, 'x') + "\nrest" << QString(10000, QLatin1Char('x'));
}

void tst_Settings::readsFirstLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    putBytes(path(QStringLiteral("way.txt")), bytes);
    QCOMPARE(readSettingLine(path(QStringLiteral("way.txt"))), expected);
}

void tst_Settings::missingFileGivesEmpty()
{
    QVERIFY(m_dir.isValid());
    // QCOMPARE treats a null and an empty QString as equal, so only emptiness is checked here.
    QCOMPARE(readSettingLine(path(QStringLiteral("nothing-here.txt"))), QString());
    // A folder in the file's place cannot be read either.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("adir")));
    QCOMPARE(readSettingLine(path(QStringLiteral("adir"))), QString());
}

void tst_Settings::unreadableFileIsReported()
{
    // A missing file is an ordinary case even for the reporting reader; it throws only when
    // something is there and cannot be read.
    QCOMPARE(readSettingLineReporting(path(QStringLiteral("nothing-here.txt"))), QString());
    // A folder in the file's place: unreadable for root too.
    const QString folder = path(QStringLiteral("folder-in-place.txt"));
    QVERIFY(QDir().mkdir(folder));
    try {
        readSettingLineReporting(folder);
        QFAIL("a folder was read as a settings file");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Не удалось прочитать файл %1: это папка").arg(folder));
    }
}

void tst_Settings::writeRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("cyrillic") << QStringLiteral("/home/пользователь/Документы");
    QTest::newRow("blanks") << QStringLiteral(" /a b ");
    // An empty value still writes the line break, so the file holds two bytes and reads back as
    // empty.
    QTest::newRow("empty") << QString();
}

void tst_Settings::writeRoundTrip()
{
    QFETCH(QString, value);
    const QString file = path(QStringLiteral("way_doc.txt"));
    writeSettingLine(file, value);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compares raw bytes, since reading back alone would not show which line ending was written: "
    // /a b " must give 6 + 2 = 8 bytes.
    QCOMPARE(f.readAll(), value.toUtf8() + "\r\n");
    QCOMPARE(readSettingLine(file), value);
}

void tst_Settings::writeReplacesSeveralLines()
{
    const QString file = path(QStringLiteral("way.txt"));
    // 23 bytes of old lines against 6 new ones: overwriting without shortening would leave 17 old
    // bytes behind.
    putBytes(file, "/old\r\n/older\r\n/oldest\r\n");
    writeSettingLine(file, QStringLiteral("/new"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("/new\r\n"));
}

void tst_Settings::writeRefusesLineBreak()
{
    const QString file = path(QStringLiteral("way.txt"));
    putBytes(file, "/old\r\n");
    // Only the first line is ever read back, so "/a\nb" would return as "/a"; the writer has to
    // refuse it and leave the old value in place.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeSettingLine(file, QStringLiteral("/a\nb")));
    QCOMPARE(readSettingLine(file), QStringLiteral("/old"));
}

void tst_Settings::writeFailureNamesFileAndKeepsOld()
{
    const QString file = path(QStringLiteral("missing-folder/way.txt"));
    try {
        writeSettingLine(file, QStringLiteral("/x"));
        QFAIL("writing into a missing folder must fail");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(file), e.what());
    }
    // Neither the file nor its missing folder may appear as a side effect of the failed write.
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_Settings.moc"
