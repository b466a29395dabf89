// vormid-cli init: the catalogue's tables, empty, when it has none.

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "store/TemplateStore.h"

#include <QFileInfo>

namespace vormid::cli {

namespace {

// Makes sure a template store exists: execute asks the workplace for one it may change, opens it
// and reports the result. Opening does the work, so both branches call it. A server store gets one
// neutral message, while a file store gets one that tells a new database from an old one. The
// constructor sets the texts the command is described by, and initCommand hands out the single
// shared instance.
class Init final : public Command
{
public:
    Init()
    {
        name = QStringLiteral("init");
        summary = QStringLiteral("создать пустую базу шаблонов, если её нет");
        description = QStringLiteral(
            "Создаёт в рабочей папке базу шаблонов Vormid_DB.mdb с пустыми таблицами, если её нет\n"
            "(или, если выбрана база на сервере, её пустые таблицы, если их нет).\n"
            "Существующая база не меняется; файл с этим именем, который не является базой Vormid,\n"
            "или чужие таблицы с теми же именами на сервере остаются нетронутыми, и команда\n"
            "сообщает об ошибке.");
    }

    int execute(Run& run) const override
    {
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToChange();
        if (store->location().isServer()) {
            store->open();
            run.out << QStringLiteral("База шаблонов «%1» готова.").arg(store->location().displayName()) << '\n';
            return 0;
        }
        // Looked up before open, since afterwards the file would be there in either case and the
        // two messages could not be told apart.
        const bool existed = QFileInfo::exists(store->databasePath());
        store->open();
        run.out << (existed ? QStringLiteral("База данных «%1» уже есть.") : QStringLiteral("База данных «%1» создана."))
                       .arg(store->databasePath())
                << '\n';
        return 0;
    }
};

} // namespace

const Command& initCommand()
{
    static const Init command;
    return command;
}

} // namespace vormid::cli
