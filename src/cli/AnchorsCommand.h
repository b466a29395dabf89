#pragma once

#include "Command.h"

namespace vormid::cli {

// vormid-cli anchors FILE.docx: "<qK>", a tab and the number of occurrences, one line per
// anchor number found, in increasing K.
class AnchorsCommand : public Command
{
public:
    QString name() const override;
    QString summary() const override;
    QString help() const override;
    bool usesWorkingFolder() const override { return false; }
    int execute(const QStringList& args, QTextStream& out, QTextStream& err) override;
};

} // namespace vormid::cli
