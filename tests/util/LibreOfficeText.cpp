/*
 * Drives a soffice child process to turn one document into another format. convert() has
 * convertTo() write a text file into a temporary folder, then reads it into memory before the
 * folder goes. convertTo() can also be called alone, with a folder that the caller keeps. Both
 * write *error only on failure, so error must not be null; an empty document also gives an empty
 * text, but leaves error untouched.
 */
#include "util/LibreOfficeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace vormid::test {

QString LibreOfficeText::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString LibreOfficeText::convertTo(const QString& path, const QString& filter, const QString& outDir, QString* error)
{
    const QString soffice = program();
    if (soffice.isEmpty()) {
        *error = QStringLiteral("soffice is not installed");
        return {};
    }
    // Holds the private profile and the child's HOME, so settings of the user running the tests do
    // not reach the conversion. It must outlive the process.
    QTemporaryDir work;
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    QDir().mkpath(outDir);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), work.path());
    process.setProcessEnvironment(env);
    process.start(soffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                            QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
                            outDir, path});
    // Three minutes at most. A program that fails to start ends up here too. The second wait lets
    // the killed process end before its QProcess and work are destroyed.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("soffice did not finish");
        return {};
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    // The part before the colon is the extension: "txt:Text" gives "txt", "docx" stays as it is.
    // With completeBaseName, "a.b.docx" becomes "a.b.txt".
    const QString extension = filter.section(QLatin1Char(':'), 0, 0);
    const QString converted = QDir(outDir).filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.') + extension);
    // The presence of the file decides; the exit code only goes into the message.
    if (!QFileInfo::exists(converted)) {
        *error = QStringLiteral("soffice wrote nothing (exit %1): %2").arg(process.exitCode()).arg(output);
        return {};
    }
    return converted;
}

QString LibreOfficeText::convert(const QString& docxPath, QString* error)
{
    QTemporaryDir out;
    const QString converted = convertTo(docxPath, QStringLiteral("txt:Text"), out.path(), error);
    if (converted.isEmpty())
        return {};
    QFile text(converted);
    if (!text.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + converted;
        return {};
    }
    QString result = QString::fromUtf8(text.readAll());
    // A byte order mark is no part of the document's text.
    if (result.startsWith(QChar(0xFEFF)))
        result.remove(0, 1);
    return result;
}

} // namespace vormid::test
