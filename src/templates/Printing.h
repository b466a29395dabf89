#pragma once

// Printing a document through CUPS: LibreOffice turns it into PDF, and lp sends that to the
// printer the user chose. Nothing printed stays behind.

#include <QString>

namespace vormid::templates {

struct PrintRequest
{
    QString printer;  // the CUPS name of the printer
    int copies = 1;
    QString pages;    // "1-3,5"; empty for all pages
    QString title;    // the job's name in the printer's queue; empty for the file's name
};

// Whether pages is a page selection lp takes: empty, or numbers and ranges "a-b" from 1 up,
// separated by commas.
bool isValidPageSelection(const QString& pages);

// Sends a PDF to the printer with lp (-d PRINTER -n COPIES [-P PAGES]). Throws
// std::runtime_error with the message for the user when lp is missing or the job is refused.
void sendToPrinter(const QString& pdfPath, const PrintRequest& request);

// Converts the document to PDF in a temporary folder (convertToPdf) and sends it to the
// printer; the PDF goes with the folder. Throws std::runtime_error with the message for the
// user.
void printDocument(const QString& documentPath, const PrintRequest& request);

} // namespace vormid::templates
