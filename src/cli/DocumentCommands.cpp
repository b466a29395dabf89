#include "cli/DocumentCommands.h"

#include "cli/Workplace.h"

#include "docx/AnchorScan.h"
#include "docx/WordApplication.h"
#include "templates/AnchorReport.h"
#include "templates/DocumentProduction.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/PdfConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace vormid::cli {

namespace {

bool isPdfPath(const QString& path)
{
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

const QString kOverwrite = QStringLiteral("--overwrite");
const QString kAllowMissing = QStringLiteral("--allow-missing");

// Where fill may write: never into the template folder of the working folder (its catalogue's
// documents, whatever the path's spelling), and over an existing file only when asked to.
void requireWritableOutput(const Invocation& invocation, const QString& output)
{
    Workplace place(invocation.workdir);
    const QString templateFolder = place.templateFolderSetting();
    if (!templateFolder.isEmpty() && templates::liesInFolder(templateFolder, output))
        templates::refuse(QStringLiteral("«%1» — файл папки шаблонов «%2»: документ не записывается ни поверх "
                                         "шаблонов, ни в их папку, даже с %3")
                              .arg(output, templateFolder, kOverwrite));
    const QFileInfo existing(output);
    if ((existing.exists() || existing.isSymLink()) && !invocation.options.contains(kOverwrite))
        templates::refuse(QStringLiteral("Файл «%1» уже есть; он не заменяется. Чтобы заменить его, добавьте %2.")
                              .arg(output, kOverwrite));
}

// vormid-cli fill [--overwrite] [--allow-missing] TEMPLATE.docx OUTPUT [VALUE...]: the k-th
// value fills anchor k, in increasing k, as the filling window fills them. The values must
// match the document's anchors unless --allow-missing. An OUTPUT ending in ".pdf" gets only
// the PDF: the filled .docx lives in a temporary folder until LibreOffice has read it.
int fill(const Invocation& invocation, QTextStream&, QTextStream&)
{
    const QStringList& args = invocation.arguments;
    const QString& output = args.at(1);
    const QStringList values = args.mid(2);
    requireWritableOutput(invocation, output);
    std::optional<QTemporaryDir> intermediate;
    QString document = output;
    if (isPdfPath(output)) {
        templates::requireLibreOffice();
        intermediate.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-fill-XXXXXX")));
        if (!intermediate->isValid())
            templates::refuse(QStringLiteral("Не удалось создать временную папку: %1").arg(intermediate->errorString()));
        document = intermediate->filePath(QStringLiteral("document.docx"));
    }
    engine::WordApplication word;
    word.open(templates::toFsPath(args.at(0)));
    if (!invocation.options.contains(kAllowMissing)) {
        const templates::AnchorReport report = templates::compareValues(word.anchors(), values.size());
        if (!report.agrees())
            templates::refuse(QStringLiteral("%1\n%2\nДокумент не записан. Чтобы заполнить его всё равно, добавьте %3.")
                                  .arg(report.problems.join(QLatin1Char('\n')), report.document, kAllowMissing));
    }
    templates::fillAnchors(word, values);
    word.saveAs(templates::toFsPath(document));
    word.quit();
    if (intermediate)
        templates::convertToPdf({{document, output}});
    return 0;
}

// vormid-cli anchors FILE.docx: "<qK>", a tab and the number of occurrences, one line per
// anchor number found, in increasing K; then "неверный якорь", a tab, the text as written, a
// tab and where it stands, one line per broken spelling.
int anchors(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const engine::AnchorScan scan = templates::scanDocument(invocation.arguments.at(0));
    for (const auto& [number, count] : scan.counts())
        out << QString::fromStdString(engine::anchorText(number)) << '\t' << count << '\n';
    for (const engine::AnchorScan::Broken& broken : scan.broken()) {
        out << QStringLiteral("неверный якорь\t") << QString::fromStdString(broken.text) << '\t'
            << QString::fromUtf8(engine::storyName(broken.story)) << '\n';
    }
    return 0;
}

} // namespace

QList<Command> documentCommands()
{
    using Count = Argument::Count;
    using Type = Argument::Type;
    return {
        {QStringLiteral("fill"),
         QStringLiteral("заполнить якоря шаблона значениями и сохранить документ"),
         QStringLiteral("Открывает шаблон, заменяет каждый якорь <qK> K-м значением (K = 1, 2, ... по порядку,\n"
                        "как окно заполнения) везде, где Word показывает текст, и сохраняет документ.\n"
                        "Значений должно быть столько, сколько якорей <q1>...<qN> в шаблоне; иначе ничего не\n"
                        "записывается. Документ с расширением .pdf сохраняется только в PDF (через LibreOffice).\n"
                        "Существующий файл не заменяется без --overwrite; файл в папке шаблонов рабочей папки не\n"
                        "заменяется никогда. Шаблон не меняется; при ошибке документ не создаётся."),
         {{kOverwrite, QString(), QStringLiteral("заменить уже существующий документ")},
          {kAllowMissing, QString(),
           QStringLiteral("заполнить, даже если значений меньше или больше, чем якорей")}},
         Command::Choice::Any,
         {{QStringLiteral("ШАБЛОН.docx")},
          {QStringLiteral("ДОКУМЕНТ.docx|.pdf"), Count::One, Type::Text, {QStringLiteral(".docx"), QStringLiteral(".pdf")}},
          {QStringLiteral("ЗНАЧЕНИЕ"), Count::Any}},
         fill},
        {QStringLiteral("anchors"),
         QStringLiteral("показать якоря <qK> документа и сколько раз каждый встречается"),
         QStringLiteral("Для каждого номера K, чей якорь <qK> есть в тексте документа (включая колонтитулы,\n"
                        "сноски и надписи), печатает строку «<qK>», табуляцию и число вхождений, по возрастанию K.\n"
                        "Затем для каждого написания, похожего на якорь, но неверного (<q 3>, <q03>, q3>, <q3 ...),\n"
                        "которое заполнено не будет: «неверный якорь», табуляция, текст как написан, табуляция,\n"
                        "где он стоит (основной текст, верхний колонтитул, нижний колонтитул, сноска, концевая\n"
                        "сноска, надпись)."),
         {},
         Command::Choice::Any,
         {{QStringLiteral("ДОКУМЕНТ.docx")}},
         anchors},
    };
}

} // namespace vormid::cli
