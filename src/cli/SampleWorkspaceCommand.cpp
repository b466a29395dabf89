/*
 * Creates a sample workspace and reports which template documents were made and which were kept.
 * The work is one call to createSampleWorkspace(); the rest prints the paths it returns, with the
 * platform's separators. More than one argument prints the help to err and returns 2 before that
 * call.
 */
#include "SampleWorkspaceCommand.h"

#include "app/SampleWorkspace.h"

#include <QDir>

namespace vormid::cli {

QString SampleWorkspaceCommand::name() const
{
    return QStringLiteral("sample");
}

QString SampleWorkspaceCommand::summary() const
{
    return QStringLiteral("создать пример рабочей папки: шаблоны, папку документов и базу");
}

QString SampleWorkspaceCommand::help() const
{
    return QStringLiteral(
        "Использование: vormid-cli sample [ПАПКА]\n"
        "Если в рабочей папке ещё нет базы Vormid_DB.mdb, создаёт в ПАПКЕ (по умолчанию в рабочей\n"
        "папке) папку шаблонов templates/ (со стандартным пакетом) и папку документов documents/,\n"
        "а в рабочей папке файлы настроек way.txt и way_doc.txt и базу с двумя стандартными и\n"
        "двумя клиентскими шаблонами. Документ шаблона, который уже есть, не перезаписывается.\n"
        "Если база уже есть, ничего не меняет.");
}

int SampleWorkspaceCommand::execute(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() > 1) {
        err << help() << '\n';
        return 2;
    }
    const QString workingFolder = QDir::currentPath();
    // The first parameter is the current directory whatever the arguments say; only the second
    // follows the optional folder. value() supplies the fallback when the list is empty, where
    // indexing it would be out of range.
    const app::SampleWorkspace made = app::createSampleWorkspace(workingFolder, args.value(0, workingFolder));
    for (const QString& path : made.createdTemplates)
        out << "Шаблон: " << QDir::toNativeSeparators(path) << '\n';
    for (const QString& path : made.keptTemplates)
        out << "Шаблон уже был, оставлен как есть: " << QDir::toNativeSeparators(path) << '\n';
    out << "Папка шаблонов: " << QDir::toNativeSeparators(made.templateFolder) << '\n'
        << "Папка документов: " << QDir::toNativeSeparators(made.documentFolder) << '\n'
        << "База: " << QDir::toNativeSeparators(made.database) << '\n';
    return 0;
}

} // namespace vormid::cli
