/*
 * Prints by running lp on a PDF. printDocument converts the document into a temporary folder and
 * passes the result to sendToPrinter, which checks the request, finds lp, builds its arguments and
 * turns a timeout or a failed run into a message for the user. The folder has to outlive the lp
 * run, so both steps happen within one call.
 */
#include "templates/Printing.h"

#include "base/QtReason.h"
#include "templates/ExternalProgram.h"
#include "templates/Messages.h"
#include "templates/PdfConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>

namespace vormid::templates {

namespace {

// lp only hands the job to the scheduler; a minute is plenty even for a busy one.
constexpr std::chrono::milliseconds lpTimeLimit{std::chrono::minutes(1)};

} // namespace

bool isValidPageSelection(const QString& pages)
{
    // Numbers have one to six digits and no leading zero: "1-3,5" matches, while "0", "1,,2" and
    // "3-" do not. Built once, on the first call, and kept for later ones.
    static const QRegularExpression selection(QStringLiteral("^[1-9][0-9]{0,5}(-[1-9][0-9]{0,5})?(,[1-9][0-9]{0,5}(-[1-9][0-9]{0,5})?)*$"));
    return pages.isEmpty() || selection.match(pages).hasMatch();
}

void sendToPrinter(const QString& pdfPath, const PrintRequest& request)
{
    // The request is checked before lp is looked for, so a wrong field is reported even where CUPS
    // is not installed.
    if (request.printer.isEmpty())
        refuse(QStringLiteral("Принтер не выбран"));
    if (request.copies < 1 || request.copies > 999)
        refuse(QStringLiteral("Число копий должно быть от 1 до 999"));
    if (!isValidPageSelection(request.pages))
        refuse(QStringLiteral("Недопустимые страницы для печати: «%1». Укажите номера и диапазоны через запятую, "
                              "например 1-3,5")
                   .arg(request.pages));
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty())
        refuse(QStringLiteral("Для печати нужна система печати CUPS, но команда lp не найдена. Установите пакет "
                              "cups-client (sudo apt install cups)"));

    QStringList arguments{QStringLiteral("-d"), request.printer, QStringLiteral("-n"), QString::number(request.copies)};
    // Without -P lp prints every page, so an empty selection adds no option.
    if (!request.pages.isEmpty())
        arguments << QStringLiteral("-P") << request.pages;
    arguments << QStringLiteral("-t") << (request.title.isEmpty() ? QFileInfo(pdfPath).fileName() : request.title);
    // "--" ends the options: a path that starts with a dash is still taken as a file.
    arguments << QStringLiteral("--") << pdfPath;

    const ProgramRun run = runProgram(lp, arguments, lpTimeLimit);
    // Tested before the general failure to give a timeout its own message instead of lp's output.
    if (run.outcome == ProgramRun::Outcome::TimedOut)
        refuse(QStringLiteral("Система печати не ответила за минуту; документ не отправлен на принтер «%1»")
                   .arg(request.printer));
    if (!run.succeeded())
        refuse(base::withDetail(QStringLiteral("Принтер «%1» не принял документ").arg(request.printer),
                                QStringLiteral("lp: ") + outputTail(run.output)));
}

void printDocument(const QString& documentPath, const PrintRequest& request)
{
    // Removed with its contents when this object goes out of scope, on an exception too.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-print-XXXXXX")));
    if (!folder.isValid())
        refuse(base::withDetail(QStringLiteral("Не удалось создать временную папку для печати"), folder.errorString()));
    const QString name = QFileInfo(documentPath).completeBaseName();
    const QString pdf = folder.filePath(QStringLiteral("document.pdf"));
    convertToPdf({{documentPath, pdf}});
    PrintRequest named = request;
    // Left empty, the title would become "document.pdf", the name of the temporary file;
    // "report.docx" is queued as "report" instead.
    if (named.title.isEmpty())
        named.title = name;
    sendToPrinter(pdf, named);
}

} // namespace vormid::templates
