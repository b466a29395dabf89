#pragma once

// A command-line program run as a user would, for the tests of vormid-cli.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vormid::test {

struct CliRun
{
    int exitCode = -1; // -1 when the program crashed or did not end in time
    QByteArray out;    // standard output, byte for byte
    QString err;

    QString outText() const { return QString::fromUtf8(out); }
};

// Runs program with args, started in folder (the test's own when empty), with env; a run
// that does not end within timeoutMs is killed.
inline CliRun runCli(const QString& program, const QStringList& args, const QString& folder = QString(),
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    CliRun result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace vormid::test
