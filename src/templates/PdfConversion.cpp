#include "templates/PdfConversion.h"

#include "package/AtomicFile.h"
#include "templates/ExternalProgram.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace vormid::templates {

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("«%1»").arg(path);
}

// Whether LibreOffice wrote a PDF at path.
bool isPdf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

} // namespace

QString requireLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        refuse(noLibreOfficeMessage());
    return soffice;
}

QString pdfBeside(const QString& documentPath)
{
    const QFileInfo info(documentPath);
    const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(name + QStringLiteral(".pdf"));
}

void convertToPdf(const QList<PdfTarget>& targets, std::chrono::milliseconds limit, int documentsPerProcess)
{
    if (targets.isEmpty())
        return;
    const QString soffice = requireLibreOffice();

    // Removed when this function leaves, whichever way.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-pdf-XXXXXX")));
    if (!work.isValid())
        refuse(QStringLiteral("Не удалось создать временную папку для PDF: %1").arg(work.errorString()));
    const QDir input(work.filePath(QStringLiteral("documents")));
    const QDir output(work.filePath(QStringLiteral("pdf")));
    const QString temporary = work.filePath(QStringLiteral("tmp"));
    makeFolder(input.path());
    makeFolder(output.path());
    makeFolder(temporary);
    const auto numbered = [](qsizetype i, const char* extension) {
        return QString::number(i + 1) + QLatin1Char('.') + QLatin1String(extension);
    };

    // LibreOffice reads numbered copies: their PDFs cannot collide however the documents are
    // named, and it leaves its lock files here rather than beside the user's documents.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (!QFile::copy(targets.at(i).document, input.filePath(numbered(i, "docx"))))
            refuse(QStringLiteral("Не удалось прочитать документ %1 для PDF").arg(quoted(targets.at(i).document)));
    }

    const QStringList options{QStringLiteral("-env:UserInstallation=")
                                  + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded),
                              QStringLiteral("--headless"),
                              QStringLiteral("--norestore"),
                              QStringLiteral("--nologo"),
                              QStringLiteral("--convert-to"),
                              QStringLiteral("pdf"),
                              QStringLiteral("--outdir"),
                              output.path()};
    const qsizetype perProcess = std::max(documentsPerProcess, 1);
    for (qsizetype first = 0; first < targets.size(); first += perProcess) {
        const qsizetype end = std::min(first + perProcess, targets.size());
        QStringList arguments = options;
        for (qsizetype i = first; i < end; ++i)
            arguments.append(input.filePath(numbered(i, "docx")));
        // LibreOffice's own temporary files go with the folder too.
        const ProgramRun run = runProgram(soffice, arguments, limit, work.path(), {{QStringLiteral("TMPDIR"), temporary}});
        if (run.outcome == ProgramRun::Outcome::TimedOut)
            refuse(QStringLiteral("LibreOffice не закончил преобразование в PDF за %1 с и был остановлен; PDF не создан")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
        if (run.outcome == ProgramRun::Outcome::FailedToStart)
            refuse(QStringLiteral("Не удалось запустить LibreOffice (%1): %2").arg(soffice, run.output));
        QStringList failed;
        for (qsizetype i = first; i < end; ++i) {
            if (!isPdf(output.filePath(numbered(i, "pdf"))))
                failed.append(quoted(targets.at(i).document));
        }
        if (!failed.isEmpty())
            refuse(QStringLiteral("LibreOffice не смог преобразовать в PDF: %1. PDF не созданы. %2")
                       .arg(failed.join(QStringLiteral(", ")), outputTail(run.output)));
    }

    for (qsizetype i = 0; i < targets.size(); ++i) {
        QFile pdf(output.filePath(numbered(i, "pdf")));
        if (!pdf.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("Не удалось прочитать PDF документа %1").arg(quoted(targets.at(i).document)));
        const QByteArray bytes = pdf.readAll();
        package::AtomicFile::writeFile(toFsPath(targets.at(i).pdf), bytes.constData(), std::size_t(bytes.size()));
    }
}

QString convertToPdf(const QString& documentPath)
{
    const QString pdf = pdfBeside(documentPath);
    convertToPdf({{documentPath, pdf}});
    return pdf;
}

} // namespace vormid::templates
