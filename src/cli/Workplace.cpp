#include "cli/Workplace.h"

#include "templates/Messages.h"
#include "templates/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace vormid::cli {

Workplace::Workplace(std::optional<QString> workdir)
    : m_workdir(std::move(workdir))
{
}

const QString& Workplace::folder()
{
    if (!m_folder)
        m_folder = templates::findWorkingFolder(m_workdir);
    return m_folder->path;
}

const QString& Workplace::preparedFolder()
{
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
    if (folder.isEmpty())
        templates::refuse(QStringLiteral("%1 не выбрана: выберите её в программе vormid (раздел "
                                         "«Настройки») или запишите её путь в файл %2 рабочей папки")
                              .arg(what, settingFile));
    if (!QFileInfo(folder).isDir())
        templates::refuse(QStringLiteral("%1 «%2» (из файла %3) не найдена").arg(what, folder, settingFile));
    return folder;
}

} // namespace vormid::cli
