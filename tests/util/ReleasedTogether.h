#pragma once

// Runs one program several times at once, to see how the runs meet: each run sets itself up,
// says that it is ready and waits; once every run is ready, all are released together.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vormid::test {

struct Finished
{
    int exitCode = -1;
    QString err; // standard error, trimmed
};

// One run of program per list of arguments, released together; finished gets how each ended.
// Each run says "ready" on standard output and waits for a line on standard input.
inline void runReleasedTogether(const QString& program, const QList<QStringList>& argumentLists,
                                QList<Finished>& finished)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& arguments : argumentLists) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->start(program, arguments);
        QVERIFY(process->waitForStarted());
    }
    for (const auto& process : processes) {
        QVERIFY(process->waitForReadyRead(30000));
        QCOMPARE(process->readLine(), QByteArray("ready\n"));
    }
    // Released together: the words leave the write buffers at once, not as each one is waited for.
    for (const auto& process : processes)
        process->write("go\n");
    for (const auto& process : processes)
        QVERIFY(process->waitForBytesWritten(10000));
    for (const auto& process : processes) {
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        finished.append({process->exitCode(), QString::fromUtf8(process->readAllStandardError()).trimmed()});
    }
}

// The same with a pipe for the barrier, for the narrowest races: each run gets the number of
// the pipe's read end as its last argument, says a line once it is set up and then waits on
// the pipe, and all of them are released by one close of its write end.
inline void runReleasedByPipe(const QString& program, const QList<QStringList>& argumentLists, QList<Finished>& finished)
{
    int barrier[2];
    QVERIFY(::pipe(barrier) == 0);
    QVERIFY(::fcntl(barrier[1], F_SETFD, FD_CLOEXEC) == 0);
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& arguments : argumentLists) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->start(program, arguments + QStringList{QString::number(barrier[0])});
        QVERIFY(process->waitForStarted());
    }
    for (const auto& process : processes)
        QTRY_VERIFY_WITH_TIMEOUT(process->canReadLine() || process->state() != QProcess::Running, 60000);
    ::close(barrier[0]);
    ::close(barrier[1]);
    for (const auto& process : processes) {
        QVERIFY(process->waitForFinished(60000));
        // Read once: the message of QVERIFY2 is built whatever the outcome.
        const QByteArray err = process->readAllStandardError();
        QVERIFY2(process->exitStatus() == QProcess::NormalExit, err.constData());
        finished.append({process->exitCode(), QString::fromUtf8(err).trimmed()});
    }
}

// How many runs succeeded, and the errors of the others.
inline int succeeded(const QList<Finished>& finished, QStringList& errors)
{
    int count = 0;
    for (const Finished& run : finished) {
        if (run.exitCode == 0)
            ++count;
        else
            errors << run.err;
    }
    return count;
}

} // namespace vormid::test
