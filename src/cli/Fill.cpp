// vormid-cli fill [--overwrite] [--allow-missing] TEMPLATE.docx OUTPUT [VALUE...]: the k-th
// value fills anchor k, in increasing k, as the filling window fills them. The values must
// match the document's anchors unless --allow-missing. An OUTPUT ending in ".pdf" gets only
// the PDF: the filled .docx lives in a temporary folder until LibreOffice has read it. The
// catalogue is not opened: only the template folder the working folder names is read, so as
// never to write into it.

#include "cli/Command.h"
#include "cli/Convert.h"
#include "cli/Workplace.h"
#include "docx/WordApplication.h"
#include "templates/AnchorReport.h"
#include "templates/DocumentProduction.h"
#include "templates/FieldChecks.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/PdfConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace vormid::cli {

namespace {

const Option kOverwrite{QStringLiteral("--overwrite"), QString(), QStringLiteral("заменить уже существующий документ")};
const Option kAllowMissing{QStringLiteral("--allow-missing"), QString(),
                           QStringLiteral("заполнить, даже если значений меньше или больше, чем якорей")};
const QString kDocx = QStringLiteral(".docx");
const QString kPdf = QStringLiteral(".pdf");

class Fill final : public Command
{
public:
    Fill()
    {
        name = QStringLiteral("fill");
        summary = QStringLiteral("заполнить якоря шаблона значениями и сохранить документ");
        description = QStringLiteral(
            "Открывает шаблон, заменяет каждый якорь <qK> K-м значением (K = 1, 2, ... по порядку,\n"
            "как окно заполнения) везде, где Word показывает текст, и сохраняет документ.\n"
            "Значений должно быть столько, сколько якорей <q1>...<qN> в шаблоне; иначе ничего не\n"
            "записывается. Документ с расширением .pdf сохраняется только в PDF (через LibreOffice).\n"
            "Существующий файл не заменяется без --overwrite; файл в папке шаблонов рабочей папки не\n"
            "заменяется никогда. Шаблон не меняется; при ошибке документ не создаётся.");
        options = {&kOverwrite, &kAllowMissing};
        arguments = {{QStringLiteral("ШАБЛОН.docx")},
                     {QStringLiteral("ДОКУМЕНТ.docx|.pdf"), Argument::Count::One, Argument::Type::Text, {kDocx, kPdf}},
                     {QStringLiteral("ЗНАЧЕНИЕ"), Argument::Count::Any}};
    }

    // A .docx is the engine's work alone; a PDF needs LibreOffice, run as an external program.
    bool needsApplication(const Invocation& invocation) const override
    {
        return invocation.arguments.at(1).endsWith(kPdf, Qt::CaseInsensitive);
    }

    int execute(Run& run) const override
    {
        const QStringList& args = run.invocation.arguments;
        const QString& output = args.at(1);
        const QStringList values = args.mid(2);
        requireWritableOutput(run, output);
        std::optional<QTemporaryDir> intermediate;
        QString document = output;
        if (output.endsWith(kPdf, Qt::CaseInsensitive)) {
            templates::requireLibreOffice();
            intermediate.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-fill-XXXXXX")));
            if (!intermediate->isValid())
                templates::refuse(
                    QStringLiteral("Не удалось создать временную папку: %1").arg(intermediate->errorString()));
            document = intermediate->filePath(QStringLiteral("document.docx"));
        }
        requireWordDocument(args.at(0));
        engine::WordApplication word;
        word.open(templates::toFsPath(args.at(0)));
        if (!run.invocation.isSet(kAllowMissing)) {
            const templates::AnchorReport report = templates::compareValues(word.anchors(), values.size());
            if (!report.agrees())
                templates::refuse(
                    QStringLiteral("%1\n%2\nДокумент не записан. Чтобы заполнить его всё равно, добавьте %3.")
                        .arg(report.problems.join(QLatin1Char('\n')), report.document, kAllowMissing.name));
        }
        const engine::FieldValues fieldValues = templates::fieldValues(values);
        templates::refuseFormProblems(word, fieldValues);
        templates::fillAnchors(word, fieldValues);
        word.saveAs(templates::toFsPath(document));
        word.quit();
        if (intermediate)
            templates::convertToPdf({{document, output}});
        return 0;
    }

private:
    // Where fill may write: never into the template folder of the working folder (its
    // catalogue's documents, whatever the path's spelling), and over an existing file only when
    // asked to.
    static void requireWritableOutput(Run& run, const QString& output)
    {
        const QString templateFolder = run.place.templateFolderSetting();
        if (!templateFolder.isEmpty() && templates::liesInFolder(templateFolder, output))
            templates::refuse(QStringLiteral("«%1» — файл папки шаблонов «%2»: документ не записывается ни поверх "
                                             "шаблонов, ни в их папку, даже с %3")
                                  .arg(output, templateFolder, kOverwrite.name));
        const QFileInfo existing(output);
        if ((existing.exists() || existing.isSymLink()) && !run.invocation.isSet(kOverwrite))
            templates::refuse(QStringLiteral("Файл «%1» уже есть; он не заменяется. Чтобы заменить его, добавьте %2.")
                                  .arg(output, kOverwrite.name));
    }
};

} // namespace

const Command& fillCommand()
{
    static const Fill command;
    return command;
}

} // namespace vormid::cli
