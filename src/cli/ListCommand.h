#pragma once

#include "Command.h"

namespace vormid::cli {

// vormid-cli list [--kind KIND | --search TEXT]: the templates, one a line, in store order.
class ListCommand : public Command
{
public:
    QString name() const override;
    QString summary() const override;
    QString help() const override;
    int execute(const QStringList& args, QTextStream& out, QTextStream& err) override;
};

} // namespace vormid::cli
