// vormid-cli fill and anchors, run as a user would: the built program on real files.

#include "docx/DocxBuilder.h"
#include "templates/Messages.h"
#include "util/CliRun.h"
#include "util/DocxPackage.h"
#include "util/PdfText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using vormid::engine::DocxBuilder;
using vormid::test::DocxPackage;

namespace {

using Run = vormid::test::CliRun;

Run run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return vormid::test::runCli(QStringLiteral(VORMID_CLI_PATH), args, QString(), env);
}

} // namespace

class tst_FillCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fill_data();
    void fill();
    void fillToPdf();
    void fillFails_data();
    void fillFails();
    void anchors_data();
    void anchors();
    void loadsNoStore_data();
    void loadsNoStore();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_template;
};

void tst_FillCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_template = m_dir->filePath(QStringLiteral("шаблон.docx"));
    DocxBuilder()
        .paragraph("<q1>, <q2>; <q10>")
        .splitParagraph({"<", "Q3", ">"})
        .header("<q1>")
        .save(m_template.toStdString());
}

void tst_FillCommand::fill_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("header");
    QTest::newRow("all values") << QStringList{"один", "два", "три"} << QStringLiteral("один, два; <q10>\nтри\n")
                                << QStringLiteral("один\n");
    QTest::newRow("fewer values") << QStringList{"a"} << QStringLiteral("a, <q2>; <q10>\n<Q3>\n") << QStringLiteral("a\n");
    QTest::newRow("no values") << QStringList{} << QStringLiteral("<q1>, <q2>; <q10>\n<Q3>\n") << QStringLiteral("<q1>\n");
    QTest::newRow("value with a later anchor") << QStringList{"[<q2>]", "x", "y"} << QStringLiteral("[x], x; <q10>\ny\n")
                                               << QStringLiteral("[x]\n");
    QTest::newRow("tabs, breaks and carets") << QStringList{"a\tb\nc", "^p", ""} << QStringLiteral("a\tb\nc, ^p; <q10>\n\n")
                                              << QStringLiteral("a\tb\nc\n");
    QStringList ten;
    for (int k = 1; k <= 10; ++k)
        ten << QString::number(k * 100);
    QTest::newRow("ten values") << ten << QStringLiteral("100, 200; 1000\n300\n") << QStringLiteral("100\n");
    // After the first argument every word is an argument, whatever it looks like.
    QTest::newRow("a value -h") << QStringList{"12", "-h"} << QStringLiteral("12, -h; <q10>\n<Q3>\n")
                                << QStringLiteral("12\n");
    QTest::newRow("values --help, -- and -") << QStringList{"--help", "--", "-"}
                                             << QStringLiteral("--help, --; <q10>\n-\n") << QStringLiteral("--help\n");
}

void tst_FillCommand::fill()
{
    QFETCH(QStringList, values);
    QFETCH(QString, body);
    QFETCH(QString, header);
    const QByteArray original = [&] {
        QFile file(m_template);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const QString output = m_dir->filePath(QStringLiteral("готово.docx"));
    const Run result = run(QStringList{QStringLiteral("fill"), m_template, output} + values);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    const DocxPackage filled(output);
    QCOMPARE(filled.text("word/document.xml"), body);
    QCOMPARE(filled.text("word/header1.xml"), header);
    QFile file(m_template);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
}

void tst_FillCommand::fillToPdf()
{
    try {
        vormid::test::requireLibreOffice();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    const QString temp = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    const QString output = m_dir->filePath(QStringLiteral("готово.PDF"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    const Run result = run({QStringLiteral("fill"), m_template, output, QStringLiteral("один"), QStringLiteral("два")}, env);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // Only the PDF: the filled .docx was an intermediate, and the temporary folder is empty.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"tmp", "готово.PDF", "шаблон.docx"}));
    QVERIFY(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    try {
        const QString text = vormid::test::pdfText(output);
        QVERIFY2(text.contains(QStringLiteral("один, два; <q10>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<Q3>")), qPrintable(text));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void tst_FillCommand::fillFails_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("withoutOffice"); // PATH holds no LibreOffice
    QTest::newRow("no output named") << QStringList{"fill", "TEMPLATE"} << 2 << QStringLiteral("Использование: vormid-cli fill") << false;
    QTest::newRow("missing template") << QStringList{"fill", "missing.docx", "OUT", "v"} << 1 << QStringLiteral("файл не найден") << false;
    QTest::newRow("not a document") << QStringList{"fill", "text.docx", "OUT", "v"} << 1 << QStringLiteral("это не zip-архив") << false;
    QTest::newRow("output folder missing") << QStringList{"fill", "TEMPLATE", "nowhere/out.docx", "v"} << 1
                                           << QStringLiteral("/nowhere» не найдена") << false;
    QTest::newRow("output over the template") << QStringList{"fill", "TEMPLATE", "TEMPLATE", "v"} << 1
                                              << QStringLiteral("не записывается поверх шаблона") << false;
    QTest::newRow("an option it does not have") << QStringList{"fill", "--verbose", "TEMPLATE", "OUT"} << 2
                                                << QStringLiteral("неизвестный параметр «--verbose»") << false;
    QTest::newRow("PDF without LibreOffice") << QStringList{"fill", "TEMPLATE", "out.pdf", "v"} << 1
                                             << vormid::templates::noLibreOfficeMessage() << true;
}

void tst_FillCommand::fillFails()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, withoutOffice);
    QFile text(m_dir->filePath(QStringLiteral("text.docx")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("просто текст");
    text.close();
    for (QString& arg : args) {
        if (arg == QLatin1String("TEMPLATE"))
            arg = m_template;
        else if (arg == QLatin1String("OUT"))
            arg = m_dir->filePath(QStringLiteral("out.docx"));
        else if (arg != QLatin1String("fill") && !arg.startsWith(QLatin1Char('-')))
            arg = m_dir->filePath(arg);
    }
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (withoutOffice)
        env.insert(QStringLiteral("PATH"), m_dir->path());
    const Run result = run(args, env);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.outText(), QString());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void tst_FillCommand::anchors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::newRow("template") << "TEMPLATE" << 0 << QStringLiteral("<q1>\t2\n<q2>\t1\n<q3>\t1\n<q10>\t1\n");
    QTest::newRow("missing") << "missing.docx" << 1 << QString();
    QTest::newRow("broken") << "BROKEN" << 0
                            << QStringLiteral("<q1>\t1\nневерный якорь\t<q 2>\tосновной текст\n"
                                              "неверный якорь\tq3>\tверхний колонтитул\n");
}

void tst_FillCommand::anchors()
{
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    const QString broken = m_dir->filePath(QStringLiteral("неверные.docx"));
    DocxBuilder().paragraph("<q1> <q 2> <q 2>").header("q3>").save(broken.toStdString());
    const Run result = run({QStringLiteral("anchors"), file == QLatin1String("TEMPLATE") ? m_template
                                                       : file == QLatin1String("BROKEN") ? broken
                                                                                         : m_dir->filePath(file)});
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.outText(), out);
    QCOMPARE(result.err.isEmpty(), exitCode == 0);

    const QString plain = m_dir->filePath(QStringLiteral("plain.docx"));
    DocxBuilder().paragraph("без якорей").save(plain.toStdString());
    const Run none = run({QStringLiteral("anchors"), plain});
    QCOMPARE(none.exitCode, 0);
    QCOMPARE(none.outText(), QString());
}

// The commands on documents, and the help, start without the store's libraries: the dynamic
// loader, asked to tell what it loads, names Qt Core and neither Qt Sql nor SQLite.
void tst_FillCommand::loadsNoStore_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("fill") << QStringList{"fill", "TEMPLATE", "OUT", "значение"};
    QTest::newRow("anchors") << QStringList{"anchors", "TEMPLATE"};
    QTest::newRow("help") << QStringList{"--help"};
}

void tst_FillCommand::loadsNoStore()
{
    QFETCH(QStringList, args);
    args.replaceInStrings(QStringLiteral("TEMPLATE"), m_template);
    args.replaceInStrings(QStringLiteral("OUT"), m_dir->filePath(QStringLiteral("готово.docx")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    const Run result = run(args, env);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.contains(QStringLiteral("libQt6Core.so")), qPrintable(result.err.left(2000)));
    QVERIFY2(!result.err.contains(QStringLiteral("libQt6Sql")), "Qt Sql loaded");
    QVERIFY2(!result.err.contains(QStringLiteral("libsqlite3")), "SQLite loaded");
}

QTEST_GUILESS_MAIN(tst_FillCommand)
#include "tst_FillCommand.moc"
