/*
 * Gets facts about a PDF by running poppler's command line tools and reading their standard
 * output. pdfText() and pdfPages() both go through runPoppler(), which turns a missing tool, a
 * timeout, a crash or a non-zero exit code into an exception, so their callers see only output of
 * a successful run. requireLibreOffice() merely looks for a program and runs nothing.
 */
#include "util/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <stdexcept>

namespace vormid::test {

namespace {

// arguments must not be empty, because the failure message takes its last entry.
QString runPoppler(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        throw std::runtime_error(tool.toStdString()
                                 + " is missing: install poppler-utils (scripts/install-deps does)");
    QProcess process;
    process.start(program, arguments);
    // The exit code means something only after a normal exit, hence the order of the tests. The
    // limit is one minute.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((tool + QStringLiteral(" failed on ") + arguments.last() + QStringLiteral(": ")
                                  + QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString pdfText(const QString& pdfPath)
{
    // The final "-" makes pdftotext write to standard output instead of a file beside the PDF.
    return runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath,
                                                    QStringLiteral("-")});
}

int pdfPages(const QString& pdfPath)
{
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {pdfPath});
    // MultilineOption lets ^ and $ match at each line of the report, so "Pages:   3" is found
    // among the other lines and captures "3".
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
    if (!match.hasMatch())
        throw std::runtime_error(("pdfinfo names no page count for " + pdfPath).toStdString());
    return match.captured(1).toInt();
}

QString requireLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        throw std::runtime_error("LibreOffice (soffice) is missing: install libreoffice-writer-nogui "
                                 "(scripts/install-deps does)");
    return soffice;
}

} // namespace vormid::test
