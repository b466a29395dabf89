#pragma once

#include "Command.h"

namespace vormid::cli {

// vormid-cli sample [FOLDER]: a sample workspace (see app/SampleWorkspace.h) whose
// template and document folders go into FOLDER, by default the working folder.
class SampleWorkspaceCommand : public Command
{
public:
    QString name() const override;
    QString summary() const override;
    QString help() const override;
    QList<qsizetype> pathArguments() const override { return {0}; }
    int execute(const QStringList& args, QTextStream& out, QTextStream& err) override;
};

} // namespace vormid::cli
