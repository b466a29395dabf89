#pragma once

#include "Command.h"

namespace vormid::cli {

// vormid-cli fill TEMPLATE.docx OUTPUT.docx [VALUE...]: the k-th value fills anchor k, in
// increasing k, through the same engine calls the filling window makes.
class FillCommand : public Command
{
public:
    QString name() const override;
    QString summary() const override;
    QString help() const override;
    bool usesWorkingFolder() const override { return false; }
    int execute(const QStringList& args, QTextStream& out, QTextStream& err) override;
};

} // namespace vormid::cli
