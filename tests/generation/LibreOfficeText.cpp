/*
 * Turns a .docx file into plain text by running LibreOffice without a window in a temporary
 * folder. convert() returns the text, or an empty string with the reason in *error, so error must
 * point to a string. A document without text also gives an empty result, but leaves *error
 * untouched.
 */
#include "LibreOfficeText.h"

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

QString LibreOfficeText::convert(const QString& docxPath, QString* error)
{
    const QString soffice = program();
    if (soffice.isEmpty()) {
        *error = QStringLiteral("soffice is not installed");
        return {};
    }
    // Holds the profile, the home folder and the output, so the run shares no profile with a
    // LibreOffice the user has open.
    QTemporaryDir work;
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    const QString outDir = work.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), work.path());
    process.setProcessEnvironment(env);
    process.start(soffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                            QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text"),
                            QStringLiteral("--outdir"), outDir, docxPath});
    if (!process.waitForFinished(180000)) {
        // Waiting again after kill() lets the process end before its temporary folder is removed.
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("soffice did not finish");
        return {};
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    // Only the last suffix is replaced: "a.b.docx" gives "a.b.txt". A missing file is what marks a
    // failed conversion; the exit code only goes into the message.
    QFile text(QDir(outDir).filePath(QFileInfo(docxPath).completeBaseName() + QStringLiteral(".txt")));
    if (!text.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("soffice wrote no text (exit %1): %2").arg(process.exitCode()).arg(output);
        return {};
    }
    QString result = QString::fromUtf8(text.readAll());
    // Drops a leading byte order mark, which would otherwise spoil comparisons of the first line.
    if (result.startsWith(QChar(0xFEFF)))
        result.remove(0, 1);
    return result;
}

} // namespace vormid::test
