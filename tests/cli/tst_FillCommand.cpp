// vormid-cli fill and anchors, run as a user would: the built program on real files.

#include "docx/DocxBuilder.h"
#include "templates/Messages.h"
#include "util/CliRun.h"
#include "util/DocxPackage.h"
#include "util/PdfText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using vormid::engine::DocxBuilder;
using vormid::test::DocxPackage;

namespace {

using Run = vormid::test::CliRun;

// No working folder is passed on, so tests give full paths inside their temporary folder. The
// environment defaults to the caller's and is replaced where a test has to change what the program
// finds.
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
    void valuesMatchTheAnchors_data();
    void valuesMatchTheAnchors();
    void formsOfValues_data();
    void formsOfValues();
    void fillToPdf();
    void fillFails_data();
    void fillFails();
    void neverOverACatalogueFile_data();
    void neverOverACatalogueFile();
    void anchors_data();
    void anchors();

private:
    // Assigning a new folder in init destroys the previous object, which deletes the old folder
    // with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_template;
};

void tst_FillCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_template = m_dir->filePath(QStringLiteral("шаблон.docx"));
    // The anchors cover the awkward cases: q1 stands in both the body and the header, q10 begins
    // like q1, and Q3 is in capitals and is written in three pieces, so it can be found only
    // across their borders.
    DocxBuilder()
        .paragraph("<q1>, <q2>; <q10>")
        .splitParagraph({"<", "Q3", ">"})
        .header("<q1>")
        .save(m_template.toStdString());
}

void tst_FillCommand::fill_data()
{
    // The k-th value belongs to anchor k, wherever that anchor stands. Body and header are the
    // texts expected afterwards, each paragraph ended by a line feed.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("header");
    // Three values reach q1, q2 and Q3 despite its capital letter. <q10> has no value and stays
    // whole; it is not taken for q1.
    QTest::newRow("all values") << QStringList{"один", "два", "три"} << QStringLiteral("один, два; <q10>\nтри\n")
                                << QStringLiteral("один\n");
    // Too few values is not an error: anchors without one remain in the document as they were.
    QTest::newRow("fewer values") << QStringList{"a"} << QStringLiteral("a, <q2>; <q10>\n<Q3>\n") << QStringLiteral("a\n");
    QTest::newRow("no values") << QStringList{} << QStringLiteral("<q1>, <q2>; <q10>\n<Q3>\n") << QStringLiteral("<q1>\n");
    // An anchor that arrives inside a value is filled too when its number comes later: q1 becomes
    // "[<q2>]", and then q2 turns that into "[x]".
    QTest::newRow("value with a later anchor") << QStringList{"[<q2>]", "x", "y"} << QStringLiteral("[x], x; <q10>\ny\n")
                                               << QStringLiteral("[x]\n");
    // A tab and a line break survive as such, and "^p" is plain text, not a code for a paragraph.
    // The empty value for Q3 removes the anchor and leaves an empty paragraph, unlike a value that
    // was not given.
    QTest::newRow("tabs, breaks and carets") << QStringList{"a\tb\nc", "^p", ""} << QStringLiteral("a\tb\nc, ^p; <q10>\n\n")
                                              << QStringLiteral("a\tb\nc\n");
    QStringList ten;
    for (int k = 1; k <= 10; ++k)
        ten << QString::number(k * 100);
    // Value k is k times 100, so q10 receives 1000. The values 400 to 900 have no anchor in the
    // template and are accepted without a complaint.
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
    // No row gives a value for each of the anchors 1, 2, 3 and 10 and none besides.
    const Run result = run(QStringList{QStringLiteral("fill"), QStringLiteral("--allow-missing"), m_template, output} + values);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    const DocxPackage filled(output);
    QCOMPARE(filled.text("word/document.xml"), body);
    QCOMPARE(filled.text("word/header1.xml"), header);
    QFile file(m_template);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
}

// One value for each anchor and none besides, or nothing is written: the message names the
// document's anchors and the number of values, as check does for fields.
void tst_FillCommand::valuesMatchTheAnchors_data()
{
    QTest::addColumn<QStringList>("args"); // options and values
    QTest::addColumn<QString>("refusal");  // empty: filled
    QTest::newRow("one per anchor") << QStringList{"a", "b"} << QString();
    QTest::newRow("too few") << QStringList{"a"}
                             << QStringLiteral("Значений: 1, якорей: 2 — для <q2> нет значения\n"
                                               "Якоря в документе: <q1>, <q2>\n");
    QTest::newRow("too many") << QStringList{"a", "b", "c", "d"}
                              << QStringLiteral("Значений: 4, якорей: 2 — в документе нет якорей <q3>, <q4>\n"
                                                "Якоря в документе: <q1>, <q2>\n");
    QTest::newRow("none") << QStringList{} << QStringLiteral("Значений: 0, якорей: 2 — для <q1>, <q2> нет значений\n");
    QTest::newRow("too few, --allow-missing") << QStringList{"--allow-missing", "a"} << QString();
    QTest::newRow("too many, --allow-missing") << QStringList{"--allow-missing", "a", "b", "c"} << QString();
}

void tst_FillCommand::valuesMatchTheAnchors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, refusal);
    const QString page = m_dir->filePath(QStringLiteral("страница.docx"));
    DocxBuilder().paragraph("<q1> и <q2>").header("<q1>").save(page.toStdString());
    const QString output = m_dir->filePath(QStringLiteral("готово.docx"));
    const qsizetype options = args.startsWith(QStringLiteral("--allow-missing")) ? 1 : 0;
    const Run result = run(QStringList{QStringLiteral("fill")} + args.mid(0, options) + QStringList{page, output}
                           + args.mid(options));
    if (refusal.isEmpty()) {
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QVERIFY(DocxPackage(output).text("word/document.xml").startsWith(QStringLiteral("a и ")));
        return;
    }
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.startsWith(QStringLiteral("vormid-cli fill: ") + refusal), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("--allow-missing")), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(output));
}

void tst_FillCommand::formsOfValues_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("body");    // empty: refused
    QTest::addColumn<QString>("refusal");
    QTest::newRow("filled in their forms") << QStringList{"150000", "5.3.2026"}
                                           << QStringLiteral("150000 (сто пятьдесят тысяч рублей 00 копеек), «05» марта 2026 г.\n")
                                           << QString();
    QTest::newRow("every form that cannot take its value")
        << QStringList{"12,3,4", "29.02.2025"} << QString()
        << QStringLiteral("vormid-cli fill: Поле 1: «12,3,4» — не сумма (форма «сумма прописью»)\n"
                          "Поле 2: «29.02.2025» — такой даты нет (форма «дата полностью»)\n");
}

void tst_FillCommand::formsOfValues()
{
    QFETCH(QStringList, values);
    QFETCH(QString, body);
    QFETCH(QString, refusal);
    const QString page = m_dir->filePath(QStringLiteral("договор.docx"));
    DocxBuilder().paragraph("<q1> (<q1:сумма прописью>), <q2:дата полностью>").save(page.toStdString());
    const QString output = m_dir->filePath(QStringLiteral("готово.docx"));
    const Run result = run(QStringList{QStringLiteral("fill"), page, output} + values);
    QCOMPARE(result.err, refusal);
    QCOMPARE(result.exitCode, refusal.isEmpty() ? 0 : 1);
    QCOMPARE(QFileInfo::exists(output), refusal.isEmpty());
    if (refusal.isEmpty())
        QCOMPARE(DocxPackage(output).text("word/document.xml"), body);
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
    const Run result = run({QStringLiteral("fill"), QStringLiteral("--allow-missing"), m_template, output,
                            QStringLiteral("один"), QStringLiteral("два")},
                           env);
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
    QTest::newRow("output folder missing") << QStringList{"fill", "--allow-missing", "TEMPLATE", "nowhere/out.docx", "v"} << 1
                                           << QStringLiteral("/nowhere» не найдена") << false;
    QTest::newRow("output over the template") << QStringList{"fill", "--overwrite", "--allow-missing", "TEMPLATE", "TEMPLATE", "v"} << 1
                                              << QStringLiteral("не записывается поверх шаблона") << false;
    QTest::newRow("an output that exists") << QStringList{"fill", "TEMPLATE", "EXISTING", "v"} << 1
                                           << QStringLiteral("«EXISTING» уже есть; он не заменяется. Чтобы заменить "
                                                             "его, добавьте --overwrite.")
                                           << false;
    QTest::newRow("a PDF that exists") << QStringList{"fill", "TEMPLATE", "EXISTING.PDF", "v"} << 1
                                       << QStringLiteral("«EXISTING.PDF» уже есть") << false;
    QTest::newRow("an output neither .docx nor .pdf") << QStringList{"fill", "--overwrite", "TEMPLATE", "out.odt", "v"} << 2
                                                      << QStringLiteral("vormid-cli fill: имя файла «OUT.odt» должно "
                                                                        "кончаться на .docx или .pdf")
                                                      << false;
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
    // A document of the user's where an output would go: it stays as it was.
    const QString existing = m_dir->filePath(QStringLiteral("прежний.docx"));
    const QString existingPdf = m_dir->filePath(QStringLiteral("прежний.PDF"));
    QVERIFY(QFile::copy(m_template, existing));
    QVERIFY(QFile::copy(m_template, existingPdf));
    for (QString& arg : args) {
        if (arg == QLatin1String("TEMPLATE"))
            arg = m_template;
        else if (arg == QLatin1String("OUT"))
            arg = m_dir->filePath(QStringLiteral("out.docx"));
        else if (arg == QLatin1String("EXISTING"))
            arg = existing;
        else if (arg == QLatin1String("EXISTING.PDF"))
            arg = existingPdf;
        else if (arg != QLatin1String("fill") && !arg.startsWith(QLatin1Char('-')))
            arg = m_dir->filePath(arg);
    }
    message.replace(QLatin1String("EXISTING.PDF"), existingPdf);
    message.replace(QLatin1String("EXISTING"), existing);
    message.replace(QLatin1String("OUT.odt"), m_dir->filePath(QStringLiteral("out.odt")));
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (withoutOffice)
        env.insert(QStringLiteral("PATH"), m_dir->path());
    const Run result = run(args, env);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.outText(), QString());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    for (const QString& kept : {existing, existingPdf})
        QCOMPARE(DocxPackage(kept).text("word/document.xml"), QStringLiteral("<q1>, <q2>; <q10>\n<Q3>\n"));
}

// fill started in a working folder (the sample's, as a user has it) never writes over a file
// of its template folder, nor into that folder, however the path is spelt, even with
// --overwrite: the catalogue's documents would be lost.
void tst_FillCommand::neverOverACatalogueFile_data()
{
    QTest::addColumn<QString>("output"); // relative to the working folder
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("a client template's document") << "шаблоны/Договор.docx" << false;
    QTest::newRow("the same, --overwrite") << "шаблоны/Договор.docx" << true;
    QTest::newRow("a standard template's document") << "шаблоны/Стандартный пакет/Бланк.docx" << true;
    QTest::newRow("through ..") << "документы/../шаблоны/Договор.docx" << true;
    QTest::newRow("through a linked folder") << "ссылка/Договор.docx" << true;
    QTest::newRow("a link to the document") << "ссылка.docx" << true;
    QTest::newRow("a hard link of the document") << "жёсткая.docx" << true;
    QTest::newRow("a new file in the template folder") << "шаблоны/Новый.docx" << false;
    QTest::newRow("a PDF in the template folder") << "шаблоны/Договор.pdf" << true;
}

void tst_FillCommand::neverOverACatalogueFile()
{
    QFETCH(QString, output);
    QFETCH(bool, overwrite);
    const QDir work(m_dir->filePath(QStringLiteral("работа")));
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("шаблоны/Стандартный пакет"))));
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("документы"))));
    QFile way(work.filePath(QStringLiteral("way.txt")));
    QVERIFY(way.open(QIODevice::WriteOnly));
    way.write((work.filePath(QStringLiteral("шаблоны")) + QStringLiteral("\r\n")).toUtf8());
    way.close();
    const QString contract = work.filePath(QStringLiteral("шаблоны/Договор.docx"));
    QVERIFY(QFile::copy(m_template, contract));
    QVERIFY(QFile::copy(m_template, work.filePath(QStringLiteral("шаблоны/Стандартный пакет/Бланк.docx"))));
    QVERIFY(QFile::link(work.filePath(QStringLiteral("шаблоны")), work.filePath(QStringLiteral("ссылка"))));
    QVERIFY(QFile::link(contract, work.filePath(QStringLiteral("ссылка.docx"))));
    QCOMPARE(::link(QFile::encodeName(contract).constData(),
                    QFile::encodeName(work.filePath(QStringLiteral("жёсткая.docx"))).constData()),
             0);
    const auto listing = [&work] {
        QStringList files;
        QDirIterator it(work.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    };
    const QStringList before = listing();

    const auto fillInto = [&](const QString& target) {
        QStringList args{QStringLiteral("fill"), QStringLiteral("--allow-missing")};
        if (overwrite)
            args << QStringLiteral("--overwrite");
        args << m_template << target << QStringLiteral("один");
        return vormid::test::runCli(QStringLiteral(VORMID_CLI_PATH), args, work.path());
    };
    const Run result = fillInto(output);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("— файл папки шаблонов «%1»").arg(work.filePath(QStringLiteral("шаблоны")))),
             qPrintable(result.err));
    QCOMPARE(listing(), before);
    QCOMPARE(DocxPackage(contract).text("word/document.xml"), QStringLiteral("<q1>, <q2>; <q10>\n<Q3>\n"));

    // Anywhere else, the same words fill a document.
    const Run elsewhere = fillInto(QStringLiteral("документы/Договор.docx"));
    QVERIFY2(elsewhere.exitCode == 0, qPrintable(elsewhere.err));
}

void tst_FillCommand::anchors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::newRow("template") << "TEMPLATE" << 0 << QStringLiteral("<q1>\t2\n<q2>\t1\n<q3>\t1\n<q10>\t1\n");
    QTest::newRow("missing") << "missing.docx" << 1 << QString();
    QTest::newRow("broken") << "BROKEN" << 0
                            << QStringLiteral("<q1>\t2\nневерный якорь\t<q 2>\tосновной текст\n"
                                              "неверный якорь\t<q1:прописю>\tосновной текст\tнеизвестная форма\n"
                                              "неверный якорь\tq3>\tверхний колонтитул\n");
}

void tst_FillCommand::anchors()
{
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    const QString broken = m_dir->filePath(QStringLiteral("неверные.docx"));
    DocxBuilder().paragraph("<q1> <q 2> <q 2> <q1:прописью> <q1:прописю>").header("q3>").save(broken.toStdString());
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

QTEST_GUILESS_MAIN(tst_FillCommand)
#include "tst_FillCommand.moc"
