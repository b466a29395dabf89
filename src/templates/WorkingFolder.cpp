/*
 * Works out one folder path from the --workdir value, the current directory and two environment
 * variables, and creates a folder only on request. The choice itself takes its inputs as
 * parameters, a thin layer feeds it the process's own directory and environment, and another adds
 * the creation of the data folder. What cannot be decided or made ends in refuse() with a message
 * for the user.
 */
#include "templates/WorkingFolder.h"

#include "store/StoreNames.h"
#include "templates/Messages.h"
#include "templates/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace vormid::templates {

namespace {

QString dataFolder(const QString& xdgDataHome, const QString& home)
{
    // The XDG rule: an unset, empty or relative XDG_DATA_HOME counts as not given.
    if (QDir::isAbsolutePath(xdgDataHome))
        return QDir::cleanPath(xdgDataHome + QStringLiteral("/vormid"));
    // An unset variable arrives as an empty string, which is not absolute, so it falls through
    // like a relative one. HOME=/home/u gives /home/u/.local/share/vormid.
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home + QStringLiteral("/.local/share/vormid"));
    // No return follows, so refuse() must leave by its exception.
    refuse(QStringLiteral("Не удалось определить папку данных: переменные XDG_DATA_HOME и HOME "
                          "не задают абсолютный путь. Укажите рабочую папку параметром --workdir"));
}

// Creates the folder and its missing parents as the XDG rule asks: readable by the user alone.
bool makeDataFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    // The recursion ends at the first folder that exists, or at the root, which is its own parent.
    if (parent != path && !makeDataFolder(parent))
        return false;
    // mkdir fails for a folder that another process made since the check above; the second test
    // accepts it.
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || QFileInfo(path).isDir();
}

} // namespace

bool holdsWorkingFiles(const QString& folder)
{
    const QDir dir(folder);
    return QFileInfo::exists(dir.filePath(store::defaultDatabaseName()))
        || QFileInfo::exists(dir.filePath(templateFolderSettingFile()))
        || QFileInfo::exists(dir.filePath(catalogueSettingFile()));
}

WorkingFolder chooseWorkingFolder(const std::optional<QString>& option, const QString& currentFolder,
                                  const QString& xdgDataHome, const QString& home)
{
    if (option) {
        // Caught before the path is resolved: an empty name would resolve to currentFolder itself
        // and pass as a valid choice.
        if (option->isEmpty())
            refuse(QStringLiteral("Параметру --workdir нужна папка"));
        const QString path = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(*option));
        if (!QFileInfo(path).isDir())
            refuse(QStringLiteral("Рабочая папка «%1» не найдена").arg(path));
        return {path, WorkingFolder::Source::Option};
    }
    if (holdsWorkingFiles(currentFolder))
        return {QDir::cleanPath(QDir(currentFolder).absolutePath()), WorkingFolder::Source::CurrentFolder};
    return {dataFolder(xdgDataHome, home), WorkingFolder::Source::DataFolder};
}

WorkingFolder findWorkingFolder(const std::optional<QString>& option)
{
    return chooseWorkingFolder(option, QDir::currentPath(), qEnvironmentVariable("XDG_DATA_HOME"),
                               qEnvironmentVariable("HOME"));
}

WorkingFolder prepareWorkingFolder(const std::optional<QString>& option)
{
    const WorkingFolder folder = findWorkingFolder(option);
    // Only the data folder can be missing here: the other two were found to exist while choosing.
    if (folder.source == WorkingFolder::Source::DataFolder && !makeDataFolder(folder.path))
        refuse(QStringLiteral("Не удалось создать папку данных «%1»").arg(folder.path));
    return folder;
}

} // namespace vormid::templates
