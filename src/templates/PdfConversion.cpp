/*
 * Fits LibreOffice's general conversion to PDF: the targets and a PDF description go to
 * convertWithLibreOffice, and the single-document overload names its output with pdfBeside first.
 */
#include "templates/PdfConversion.h"

#include "templates/Messages.h"
#include "templates/OfficeConversion.h"

#include <QDir>
#include <QFileInfo>

namespace vormid::templates {

QString requireLibreOffice()
{
    return requireLibreOffice(noLibreOfficeMessage());
}

QString pdfBeside(const QString& documentPath)
{
    // Only the last extension is replaced: "act.v2.docx" gives "act.v2.pdf". Without a suffix the
    // whole file name stays, so "act" gives "act.pdf".
    const QFileInfo info(documentPath);
    const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(name + QStringLiteral(".pdf"));
}

void convertToPdf(const QList<PdfTarget>& targets, std::chrono::milliseconds limit, int documentsPerProcess)
{
    QList<ConversionTarget> converted;
    converted.reserve(targets.size());
    for (const PdfTarget& target : targets)
        converted.append({target.document, target.pdf});
    // Filled by position, so the order matters; "%PDF-" is the signature a PDF file begins with.
    const OfficeFormat pdf{QStringLiteral("pdf"),           QStringLiteral("pdf"),
                           QByteArrayLiteral("%PDF-"),      QStringLiteral("в PDF"),
                           QStringLiteral("PDF не созданы"), noLibreOfficeMessage()};
    convertWithLibreOffice(converted, pdf, limit, documentsPerProcess);
}

QString convertToPdf(const QString& documentPath)
{
    const QString pdf = pdfBeside(documentPath);
    convertToPdf({{documentPath, pdf}});
    return pdf;
}

} // namespace vormid::templates
