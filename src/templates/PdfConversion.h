#pragma once

// Documents turned into PDF by LibreOffice, started headless without a shell in a profile of
// its own, so that a LibreOffice the user has open does not interfere and the user's profile is
// never touched. Several documents go to one LibreOffice process: each start costs seconds.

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

// How long one LibreOffice process may take before it is stopped.
inline constexpr std::chrono::milliseconds pdfTimeLimit{std::chrono::minutes(2)};
// How many documents one LibreOffice process converts: a few dozen take it well under its
// time limit, and a long batch needs only one start per this many documents.
inline constexpr int pdfDocumentsPerProcess = 40;

// LibreOffice's soffice; throws std::runtime_error with noLibreOfficeMessage() when
// LibreOffice is not installed. For a check before work whose end needs it.
QString requireLibreOffice();

// The PDF beside a document: its folder and its name, with ".pdf" for the last extension.
QString pdfBeside(const QString& documentPath);

// Converts every document of targets with LibreOffice, documentsPerProcess documents per
// process, and then writes each PDF at its path (engine::AtomicFile: whole or not at all,
// replacing a PDF there as a saved document replaces its predecessor). LibreOffice works on
// copies in a temporary folder that is removed whatever happens, so the documents' folders get
// no lock files. When LibreOffice fails for any document, or a process runs longer than limit
// (its whole process group is killed then), no PDF is written. Throws std::runtime_error with
// the message for the user; a missing LibreOffice gets noLibreOfficeMessage().
void convertToPdf(const QList<PdfTarget>& targets, std::chrono::milliseconds limit = pdfTimeLimit,
                  int documentsPerProcess = pdfDocumentsPerProcess);

// Converts one document to the PDF beside it (pdfBeside); returns that PDF's path.
QString convertToPdf(const QString& documentPath);

} // namespace vormid::templates
