#include "cli/Commands.h"

// The commands, one line each, in the order the overview lists them. A command is one file of
// its own, named after it (AddStandard.cpp for add-standard), that defines its description and
// its run and `const Command& <name>Command()` (addStandardCommand()); adding a command is
// adding its file and its line here.
#define VORMID_CLI_COMMANDS(COMMAND) \
    COMMAND(init)                    \
    COMMAND(list)                    \
    COMMAND(addStandard)             \
    COMMAND(register)                \
    COMMAND(show)                    \
    COMMAND(remove)                  \
    COMMAND(copyCatalogue)           \
    COMMAND(check)                   \
    COMMAND(sample)                  \
    COMMAND(table)                   \
    COMMAND(batch)                   \
    COMMAND(journal)                 \
    COMMAND(importMdb)               \
    COMMAND(cards)                   \
    COMMAND(card)                    \
    COMMAND(cardsImport)             \
    COMMAND(cardsExport)             \
    COMMAND(fill)                    \
    COMMAND(anchors)                 \
    COMMAND(convert)

namespace vormid::cli {

#define VORMID_CLI_DECLARE(name) const Command& name##Command();
VORMID_CLI_COMMANDS(VORMID_CLI_DECLARE)
#undef VORMID_CLI_DECLARE

QList<const Command*> allCommands()
{
#define VORMID_CLI_ENTRY(name) &name##Command(),
    return {VORMID_CLI_COMMANDS(VORMID_CLI_ENTRY)};
#undef VORMID_CLI_ENTRY
}

} // namespace vormid::cli
