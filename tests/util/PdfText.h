#pragma once

// Reads PDFs apart from the code under test: poppler's pdftotext and pdfinfo.

#include <QString>

namespace vormid::test {

// The text of a PDF as pdftotext reads it (UTF-8, layout kept); throws std::runtime_error
// when pdftotext is missing (naming the package) or cannot read the file.
QString pdfText(const QString& pdfPath);

// The number of pages pdfinfo counts in a PDF; throws like pdfText.
int pdfPages(const QString& pdfPath);

// LibreOffice's soffice, or throws std::runtime_error saying how to install it: the tests of
// PDF output and printing need it and must not pass without it.
QString requireLibreOffice();

} // namespace vormid::test
