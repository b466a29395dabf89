/*
 * Runs an external program, blocking the caller until it ends or its time limit passes, and
 * reports the outcome with what it printed. outputTail shortens such output to its end.
 */
#include "templates/ExternalProgram.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace vormid::templates {

ProgramRun runProgram(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit,
                      const QString& workingFolder, const Environment& environment)
{
    ProgramRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    if (!environment.isEmpty()) {
        // setProcessEnvironment replaces the whole environment, so the additions are laid over the
        // inherited one; otherwise the program would lose PATH and the rest.
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment)
            variables.insert(name, value);
        process.setProcessEnvironment(variables);
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A program that reads its input meets the end at once instead of waiting for someone to type.
    process.setStandardInputFile(QProcess::nullDevice());
    // A group of its own: LibreOffice's launcher starts the office as a child, and a time
    // limit must stop both.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted()) {
        run.output = process.errorString();
        return run;
    }
    // Taken while the program runs, since processId() gives 0 once it has ended. After setsid the
    // child's process id is also its group's id, which the negated value below addresses.
    const qint64 group = process.processId();
    if (!process.waitForFinished(int(limit.count()))) {
        ::kill(pid_t(-group), SIGKILL);
        // Waits for the killed program to end, so that what it printed before the limit can still
        // be collected.
        process.waitForFinished();
        run.outcome = ProgramRun::Outcome::TimedOut;
        run.output = QString::fromLocal8Bit(process.readAll());
        return run;
    }
    run.outcome = process.exitStatus() == QProcess::NormalExit ? ProgramRun::Outcome::Finished
                                                                : ProgramRun::Outcome::Crashed;
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

QString outputTail(const QString& output, qsizetype maxChars)
{
    const QString trimmed = output.trimmed();
    if (trimmed.size() <= maxChars)
        return trimmed;
    // The ellipsis comes on top of maxChars: with a limit of 10, 25 characters become the last 10
    // and the mark, 11 in all.
    return QStringLiteral("…") + trimmed.right(maxChars);
}

} // namespace vormid::templates
