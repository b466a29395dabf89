#pragma once

// Another program run to its end: started without a shell, with an argument list, in a process
// group of its own, so that a time limit stops it with every process it started.

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <utility>

namespace vormid::templates {

struct ProgramRun
{
    enum class Outcome { Finished, FailedToStart, Crashed, TimedOut };
    Outcome outcome = Outcome::FailedToStart;
    int exitCode = -1;
    QString output; // standard output and standard error, merged

    bool succeeded() const { return outcome == Outcome::Finished && exitCode == 0; }
};

// Variables set for the program on top of this process's environment.
using Environment = QList<std::pair<QString, QString>>;

// Runs program (a path, or a name looked up in PATH) with arguments in workingFolder (the
// current one when empty) and waits for it, at most limit; then kills its process group.
ProgramRun runProgram(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit,
                      const QString& workingFolder = {}, const Environment& environment = {});

// The last lines of a program's output, for a message: at most maxChars characters.
QString outputTail(const QString& output, qsizetype maxChars = 600);

} // namespace vormid::templates
