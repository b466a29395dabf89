#pragma once

#include "Command.h"

namespace vormid::cli {

// Fills an empty workspace (the current folder) with something to try the program on:
// a template folder with two standard and two client templates, a document folder, the
// two settings files pointing at them, and the database that lists the templates.
class SampleWorkspaceCommand : public Command
{
public:
    QString name() const override;
    QString summary() const override;
    QString help() const override;
    int execute(const QStringList& args, QTextStream& out, QTextStream& err) override;
};

} // namespace vormid::cli
