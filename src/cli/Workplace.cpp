/*
 * Works out, on demand, the folder, settings files and catalogue that a command uses. folder()
 * decides the folder once and keeps it in m_folder, and file paths and catalogue locations are
 * built on it. A command that changes the catalogue goes through preparedFolder() first, so that
 * what follows uses the prepared folder. A missing setting or template ends in templates::refuse()
 * with a message for the user.
 */
#include "cli/Workplace.h"

#include "store/TemplateStore.h"
#include "templates/CatalogueSetting.h"
#include "templates/DocumentBatch.h"
#include "templates/Messages.h"
#include "templates/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace vormid::cli {

Workplace::Workplace(std::optional<QString> workdir, std::optional<QString> database)
    : m_workdir(std::move(workdir))
    , m_database(std::move(database))
{
}

Workplace::~Workplace() = default;

const QString& Workplace::folder()
{
    if (!m_folder)
        m_folder = templates::findWorkingFolder(m_workdir);
    return m_folder->path;
}

const QString& Workplace::preparedFolder()
{
    // m_folder alone can't answer here: folder() may have filled it without preparing anything.
    // m_prepared is set last, so if preparing throws, the next call tries again.
    if (!m_prepared) {
        m_folder = templates::prepareWorkingFolder(m_workdir);
        m_prepared = true;
    }
    return m_folder->path;
}

QString Workplace::filePath(const QString& name)
{
    return QDir(folder()).filePath(name);
}

QString Workplace::templateFolderSetting()
{
    return templates::readSettingLineReporting(filePath(templates::templateFolderSettingFile()));
}

QString Workplace::templateFolder()
{
    return configuredFolder(templates::templateFolderSettingFile(), QStringLiteral("Папка шаблонов"));
}

QString Workplace::documentFolder()
{
    return configuredFolder(templates::documentFolderSettingFile(), QStringLiteral("Папка документов"));
}

// The folder a settings file of the working folder names (what: "Папка шаблонов").
QString Workplace::configuredFolder(const QString& settingFile, const QString& what)
{
    const QString folder = templates::readSettingLineReporting(filePath(settingFile));
    // Tested before isDir(), which is false for an empty path too, so that a folder not yet chosen
    // gets its own message.
    if (folder.isEmpty())
        templates::refuse(QStringLiteral("%1 не выбрана: выберите её в программе vormid (раздел "
                                         "«Настройки») или запишите её путь в файл %2 рабочей папки")
                              .arg(what, settingFile));
    if (!QFileInfo(folder).isDir())
        templates::refuse(QStringLiteral("%1 «%2» (из файла %3) не найдена").arg(what, folder, settingFile));
    return folder;
}

store::StoreLocation Workplace::catalogueLocation()
{
    return m_database ? templates::catalogueLocation(*m_database, folder()) : templates::chosenCatalogue(folder());
}

std::unique_ptr<store::TemplateStore> Workplace::catalogueToRead()
{
    auto store = std::make_unique<store::TemplateStore>(catalogueLocation());
    if (!store->exists())
        return nullptr;
    return store;
}

std::unique_ptr<store::TemplateStore> Workplace::catalogueToChange()
{
    // Must come first: catalogueLocation() calls folder(), which then returns the folder kept
    // here.
    preparedFolder();
    return std::make_unique<store::TemplateStore>(catalogueLocation());
}

QList<qint64> keysOf(store::TemplateStore* store, const QString& name)
{
    // No catalogue and no match both give an empty list, and so the same refusal; a caller gets at
    // least one key.
    const QList<qint64> keys = store ? store->template_keys(name) : QList<qint64>();
    if (keys.isEmpty())
        templates::refuse(templates::templateNotFoundMessage(name));
    return keys;
}

QStringList Workplace::fieldColumns(const QString& templateName)
{
    const std::unique_ptr<store::TemplateStore> store = catalogueToRead();
    if (!store)
        templates::refuse(templates::templateNotFoundMessage(templateName));
    return templates::fieldColumns(*store, templateName);
}

} // namespace vormid::cli
