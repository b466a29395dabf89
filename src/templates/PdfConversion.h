#pragma once

// Documents turned into PDF by LibreOffice (templates/OfficeConversion.h: headless, a profile
// of its own, a time limit, several documents to one process, or one kept running).

#include "templates/OfficeConversion.h"

#include <QList>
#include <QString>

#include <chrono>

namespace vormid::templates {

// A document and the PDF to write from it.
struct PdfTarget
{
    QString document;
    QString pdf;
};

inline constexpr std::chrono::milliseconds pdfTimeLimit = officeTimeLimit;
inline constexpr int pdfDocumentsPerProcess = officeDocumentsPerProcess;

// LibreOffice's soffice; throws std::runtime_error with noLibreOfficeMessage() when
// LibreOffice is not installed. For a check before work whose end needs it.
QString requireLibreOffice();

// The PDF beside a document: its folder and its name, with ".pdf" for the last extension.
QString pdfBeside(const QString& documentPath);

// Converts every document of targets with LibreOffice and writes each PDF at its path, as
// convertWithLibreOffice does: every PDF whole, or none when any document fails. Throws
// std::runtime_error with the message for the user; a missing LibreOffice gets
// noLibreOfficeMessage().
void convertToPdf(const QList<PdfTarget>& targets, std::chrono::milliseconds limit = pdfTimeLimit,
                  int documentsPerProcess = pdfDocumentsPerProcess);

// Converts one document to the PDF beside it (pdfBeside); returns that PDF's path.
QString convertToPdf(const QString& documentPath);

} // namespace vormid::templates
