#pragma once

#include "Command.h"

namespace vormid::cli {

// vormid-cli init: creates the database of the working directory with the empty schema.
class InitCommand : public Command
{
public:
    QString name() const override;
    QString summary() const override;
    QString help() const override;
    int execute(const QStringList& args, QTextStream& out, QTextStream& err) override;
};

} // namespace vormid::cli
