// vormid-cli convert, and fill and anchors on a document of another word processor, run as a
// user would: the built program, a real LibreOffice, the fixtures of tests/data.

#include "docx/DocxBuilder.h"
#include "templates/AnchorReport.h"
#include "templates/Messages.h"
#include "util/CliRun.h"
#include "util/TestData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using vormid::test::CliRun;

namespace {

// No folder is given for the run, so the tests pass full paths. The environment can be replaced to
// hide LibreOffice from the program.
CliRun run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return vormid::test::runCli(QStringLiteral(VORMID_CLI_PATH), args, QString(), env);
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test gets its own folder with a copy of the .odt fixture. Besides the message and the exit
// code, the tests compare the folder's contents, so a stray file counts as a failure.
class tst_ConvertCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void converts();
    void refuses_data();
    void refuses();
    void fillAndAnchorsSayHowToConvert_data();
    void fillAndAnchorsSayHowToConvert();

private:
    // Hidden files and folders are listed too, so that leftovers of a conversion show up; sorting
    // by name makes two lists comparable.
    QStringList files() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_odt;
};

// There is no cleanup(): assigning a new QTemporaryDir deletes the previous one with its files.
// The copy's name has a blank and Cyrillic letters, so every test also covers such paths.
void tst_ConvertCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_odt = m_dir->filePath(QStringLiteral("Договор поставки.odt"));
    QVERIFY(vormid::test::copyTestData(QStringLiteral("договор.odt"), m_odt));
}

void tst_ConvertCommand::converts()
{
    const QByteArray source = readAll(m_odt);
    const QString docx = m_dir->filePath(QStringLiteral("Договор поставки.docx"));
    const CliRun made = run({QStringLiteral("convert"), m_odt, docx});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    // Both paths go to one arg() call, which fills the places in a single pass; a "%1" inside a
    // path would not be replaced again.
    QCOMPARE(made.outText(), QStringLiteral("Документ «%1» создан из «%2».\n").arg(docx, m_odt));
    try {
        // The markers numbered 1 and 2 are each found once, so the text came through the
        // conversion. scanDocument() may throw, and the catch turns that into a test failure with
        // its message.
        QCOMPARE(vormid::templates::scanDocument(docx).counts(), (std::map<unsigned, std::size_t>{{1, 1}, {2, 1}}));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }

    // An existing .docx only with --overwrite; then it is replaced whole.
    const QByteArray first = readAll(docx);
    const CliRun refused = run({QStringLiteral("convert"), m_odt, docx});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("--overwrite")), qPrintable(refused.err));
    QCOMPARE(readAll(docx), first);
    // The output is replaced by a document without markers. Had it kept the first result, the
    // count of 2 below would also hold if --overwrite did nothing.
    vormid::engine::DocxBuilder().paragraph("прежний").save(docx.toStdString());
    const CliRun replaced = run({QStringLiteral("convert"), QStringLiteral("--overwrite"), m_odt, docx});
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.err));
    QCOMPARE(vormid::templates::scanDocument(docx).counts().size(), std::size_t(2));

    // The source must be unchanged to the byte, and the folder must hold only the source and the
    // result.
    QCOMPARE(readAll(m_odt), source);
    QCOMPARE(files(), (QStringList{"Договор поставки.docx", "Договор поставки.odt"}));
}

void tst_ConvertCommand::refuses_data()
{
    QTest::addColumn<QStringList>("args"); // ODT: the fixture; other names are in the test's folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("withoutOffice");
    // The command itself refuses this with 1; only the row with too few arguments gives 2,
    // together with the usage.
    QTest::newRow("output not .docx") << QStringList{"ODT", "out.pdf"} << 1 << QStringLiteral("расширение .docx") << false;
    QTest::newRow("source missing") << QStringList{"нет.doc", "out.docx"} << 1 << QStringLiteral("/нет.doc» не найден")
                                    << false;
    QTest::newRow("source a Word document") << QStringList{"word.docx", "out.docx"} << 1
                                            << QStringLiteral("преобразуются только такие документы") << false;
    // odt.docx is an .odt under a Word name, so its content could be converted. Even --overwrite
    // must not let the result replace its own source.
    QTest::newRow("output is the source") << QStringList{"--overwrite", "odt.docx", "odt.docx"} << 1
                                          << QStringLiteral("сам преобразуемый документ") << false;
    QTest::newRow("one argument") << QStringList{"ODT"} << 2 << QStringLiteral("Использование: vormid-cli convert") << false;
    QTest::newRow("without LibreOffice") << QStringList{"ODT", "out.docx"} << 1 << QStringLiteral("libreoffice-writer")
                                         << true;
}

// Whatever the reason for the refusal, nothing may appear in the folder, disappear from it or be
// printed to the standard output.
void tst_ConvertCommand::refuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, withoutOffice);
    vormid::engine::DocxBuilder().paragraph("<q1>").save(m_dir->filePath(QStringLiteral("word.docx")).toStdString());
    QVERIFY(QFile::copy(m_odt, m_dir->filePath(QStringLiteral("odt.docx"))));
    // ODT becomes the fixture's path, words with a dash stay options, and the rest become paths in
    // the test's folder: "out.docx" turns into "DIR/out.docx".
    for (QString& arg : args) {
        if (arg == QLatin1String("ODT"))
            arg = m_odt;
        else if (!arg.startsWith(QLatin1Char('-')))
            arg = m_dir->filePath(arg);
    }
    const QStringList before = files();
    // files() compares names only, so the content of odt.docx, the one file a row tries to
    // overwrite, is kept for a comparison of its own.
    const QByteArray odtDocx = readAll(m_dir->filePath(QStringLiteral("odt.docx")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test's folder has no programs in it, so a search through PATH finds no LibreOffice.
    if (withoutOffice)
        env.insert(QStringLiteral("PATH"), m_dir->path());
    const CliRun result = run(QStringList{QStringLiteral("convert")} + args, env);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.outText(), QString());
    QCOMPARE(files(), before);
    QCOMPARE(readAll(m_dir->filePath(QStringLiteral("odt.docx"))), odtDocx);
}

// The advice must be a command that can be pasted: paths with a blank are in single quotes. In the
// last row the document already ends in .docx, so the suggested result gets another name instead
// of the source's own.
void tst_ConvertCommand::fillAndAnchorsSayHowToConvert_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("advice"); // after "vormid-cli convert "; DIR: the test's folder
    QTest::newRow("fill on an .odt") << "fill" << "договор.odt" << "Договор поставки.odt"
                                     << "'DIR/Договор поставки.odt' 'DIR/Договор поставки.docx'";
    QTest::newRow("anchors on a .doc") << "anchors" << "договор.doc" << "договор.doc" << "DIR/договор.doc DIR/договор.docx";
    QTest::newRow("anchors on an .rtf named .docx") << "anchors" << "договор.rtf" << "договор.docx"
                                                    << "DIR/договор.docx DIR/договор-преобразованный.docx";
}

void tst_ConvertCommand::fillAndAnchorsSayHowToConvert()
{
    QFETCH(QString, command);
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QString, advice);
    const QString document = m_dir->filePath(name);
    // The copy made by init() would otherwise spoil the last check, which allows only the document
    // under test in the folder.
    QFile::remove(m_odt);
    QVERIFY(vormid::test::copyTestData(fixture, document));
    QStringList args{command, document};
    // fill also needs an output and values to get as far as opening the document; anchors takes
    // the document alone.
    if (command == QLatin1String("fill"))
        args << m_dir->filePath(QStringLiteral("готово.docx")) << QStringLiteral("7") << QStringLiteral("ООО «Ромашка»");
    const CliRun result = run(args);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("vormid-cli convert ") + advice.replace(QStringLiteral("DIR"), m_dir->path())),
             qPrintable(result.err));
    // The advice to convert replaces the one to save the document in Word; both together would
    // leave the user with two ways.
    QVERIFY2(!result.err.contains(QStringLiteral("сохраните его в Word")), qPrintable(result.err));
    QCOMPARE(result.outText(), QString());
    // The refused fill must not have created готово.docx.
    QCOMPARE(files(), QStringList{name});
}

// No window system is needed, since only a core application is created. The .moc file has to be
// included because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_ConvertCommand)
#include "tst_ConvertCommand.moc"
