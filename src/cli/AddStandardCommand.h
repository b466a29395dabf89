#pragma once

#include "Command.h"

namespace vormid::cli {

// vormid-cli add-standard NAME DESCRIPTION FILE.docx: puts a document into the standard set.
class AddStandardCommand : public Command
{
public:
    QString name() const override;
    QString summary() const override;
    QString help() const override;
    QList<qsizetype> pathArguments() const override { return {2}; }
    int execute(const QStringList& args, QTextStream& out, QTextStream& err) override;
};

} // namespace vormid::cli
