/*
 * Opens the default template database and reports whether its file was there beforehand. An
 * argument of any kind prints the help to err and returns 2 before the store is touched.
 */
#include "InitCommand.h"

#include "TemplateStore.h"

#include <QFileInfo>

namespace vormid::cli {

QString InitCommand::name() const
{
    return QStringLiteral("init");
}

QString InitCommand::summary() const
{
    return QStringLiteral("создать пустую базу шаблонов, если её нет");
}

QString InitCommand::help() const
{
    return QStringLiteral(
        "Использование: vormid-cli init\n"
        "Создаёт в рабочей папке базу шаблонов Vormid_DB.mdb с пустыми таблицами, если её нет.\n"
        "Существующая база не меняется; файл с этим именем, который не является базой Vormid,\n"
        "остаётся нетронутым, и команда сообщает об ошибке.");
}

int InitCommand::execute(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (!args.isEmpty()) {
        err << help() << '\n';
        return 2;
    }
    store::TemplateStore store(store::defaultDatabaseName());
    // Must be asked before open(), the step that makes a missing database: afterwards the file
    // would be there in both cases and the message could not tell them apart.
    const bool existed = QFileInfo::exists(store.databasePath());
    store.open();
    out << (existed ? QStringLiteral("База данных «%1» уже есть.") : QStringLiteral("База данных «%1» создана."))
                           .arg(store.databasePath())
        << '\n';
    return 0;
}

} // namespace vormid::cli
