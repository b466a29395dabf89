#include "templates/PdfConversion.h"

#include "docx/AtomicFile.h"
#include "templates/ExternalProgram.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace vormid::templates {

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("«%1»").arg(path);
}

QByteArray readConverted(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF-"))
        return {};
    return bytes;
}

} // namespace

QString pdfBeside(const QString& documentPath)
{
    const QFileInfo info(documentPath);
    const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(name + QStringLiteral(".pdf"));
}

void convertToPdf(const QList<PdfTarget>& targets, std::chrono::milliseconds limit)
{
    if (targets.isEmpty())
        return;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        refuse(noLibreOfficeMessage());

    // Removed when this function leaves, whichever way.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-pdf-XXXXXX")));
    if (!work.isValid())
        refuse(QStringLiteral("Не удалось создать временную папку для PDF: %1").arg(work.errorString()));
    const QString input = work.filePath(QStringLiteral("documents"));
    const QString output = work.filePath(QStringLiteral("pdf"));
    const QString temporary = work.filePath(QStringLiteral("tmp"));
    makeFolder(input);
    makeFolder(output);
    makeFolder(temporary);

    // LibreOffice reads numbered copies: their PDFs cannot collide however the documents are
    // named, and it leaves its lock files here rather than beside the user's documents.
    QStringList arguments{QStringLiteral("-env:UserInstallation=")
                              + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded),
                          QStringLiteral("--headless"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("--nologo"),
                          QStringLiteral("--convert-to"),
                          QStringLiteral("pdf"),
                          QStringLiteral("--outdir"),
                          output};
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString& document = targets.at(i).document;
        const QString copy = QDir(input).filePath(QString::number(i + 1) + QStringLiteral(".docx"));
        if (!QFile::copy(document, copy))
            refuse(QStringLiteral("Не удалось прочитать документ %1 для PDF").arg(quoted(document)));
        arguments.append(copy);
    }

    // LibreOffice's own temporary files go with the folder too.
    const ProgramRun run = runProgram(soffice, arguments, limit, work.path(), {{QStringLiteral("TMPDIR"), temporary}});
    if (run.outcome == ProgramRun::Outcome::TimedOut)
        refuse(QStringLiteral("LibreOffice не закончил преобразование в PDF за %1 с и был остановлен; PDF не создан")
                   .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    if (run.outcome == ProgramRun::Outcome::FailedToStart)
        refuse(QStringLiteral("Не удалось запустить LibreOffice (%1): %2").arg(soffice, run.output));

    QList<QByteArray> pdfs;
    QStringList failed;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        pdfs.append(readConverted(QDir(output).filePath(QString::number(i + 1) + QStringLiteral(".pdf"))));
        if (pdfs.last().isEmpty())
            failed.append(quoted(targets.at(i).document));
    }
    if (!failed.isEmpty())
        refuse(QStringLiteral("LibreOffice не смог преобразовать в PDF: %1. %2")
                   .arg(failed.join(QStringLiteral(", ")), outputTail(run.output)));

    for (qsizetype i = 0; i < targets.size(); ++i)
        engine::AtomicFile::writeFile(toFsPath(targets.at(i).pdf), pdfs.at(i).constData(), std::size_t(pdfs.at(i).size()));
}

QString convertToPdf(const QString& documentPath)
{
    const QString pdf = pdfBeside(documentPath);
    convertToPdf({{documentPath, pdf}});
    return pdf;
}

} // namespace vormid::templates
