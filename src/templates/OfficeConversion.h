#pragma once

// Documents converted by LibreOffice, started headless without a shell on a profile of this
// program's own, kept between runs (templates/OfficeProfile.h), so that a LibreOffice the user
// has open does not interfere and the user's profile is never touched. Several documents go to
// one LibreOffice process, since each start costs most of a second; a long list is spread over a
// few processes side by side; and in the windows, one LibreOffice kept running takes every
// conversion (templates/WarmOffice.h). PDF output (templates/PdfConversion.h), printing and
// documents of other word processors made into .docx (templates/DocxConversion.h) all run
// LibreOffice this way.

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

namespace vormid::templates {

// A document, the file to write from it, and the extension its copy gets for LibreOffice,
// which also tells formats by their extension.
struct ConversionTarget
{
    QString document;
    QString output;
    QString extension = QStringLiteral("docx");
};

// What LibreOffice makes of the documents, and the words for it.
struct OfficeFormat
{
    QString filter;      // for --convert-to: "pdf", "docx:MS Word 2007 XML"
    QString extension;   // of the files LibreOffice writes: "pdf", "docx"
    QByteArray magic;    // how every such file begins: "%PDF-"
    QString into;        // "в PDF": what the documents are converted into
    QString nothingMade; // "ни один PDF не создан"
    QString missing;     // the message when LibreOffice is not installed
};

// How long one LibreOffice process may take before it is stopped.
inline constexpr std::chrono::milliseconds officeTimeLimit{std::chrono::minutes(2)};
// How many documents one LibreOffice process converts at most: a few dozen take it well under
// its time limit.
inline constexpr int officeDocumentsPerProcess = 40;

// LibreOffice's soffice; throws std::runtime_error with missingMessage when LibreOffice is not
// installed. For a check before work whose end needs it.
QString requireLibreOffice(const QString& missingMessage);

// Converts every document of targets with LibreOffice, at most documentsPerProcess documents
// per process (a few processes side by side), or through the LibreOffice a WarmOffice keeps
// running, and then writes each output at its path (package::AtomicFile: whole or not at all,
// replacing a file there as a saved document replaces its predecessor). LibreOffice works on
// copies in a temporary folder that is removed whatever happens, so the documents' folders get
// no lock files and the documents are never touched. When LibreOffice fails for any document,
// or a process takes longer than limit (its whole process group is killed then), nothing is
// written. Throws std::runtime_error with the message for the user, LibreOffice's own words on
// its detail line.
void convertWithLibreOffice(const QList<ConversionTarget>& targets, const OfficeFormat& format,
                            std::chrono::milliseconds limit = officeTimeLimit,
                            int documentsPerProcess = officeDocumentsPerProcess);

} // namespace vormid::templates
