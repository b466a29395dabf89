/*
 * Turns a working folder's setting into a store location, and changes that setting once the new
 * catalogue has opened. Reading and changing share catalogueLocation, so a blank text means the
 * embedded file in both.
 */
#include "templates/CatalogueSetting.h"

#include "store/TemplateStore.h"
#include "templates/Settings.h"

#include <QDir>

#include <stdexcept>

namespace vormid::templates {

namespace {

QString settingFilePath(const QString& workingFolder)
{
    return QDir(workingFolder).filePath(catalogueSettingFile());
}

} // namespace

store::StoreLocation catalogueLocation(const QString& setting, const QString& workingFolder)
{
    if (setting.trimmed().isEmpty())
        return store::StoreLocation::file(QDir(workingFolder).filePath(store::defaultDatabaseName()));
    return store::StoreLocation::server(setting);
}

QString catalogueSetting(const QString& workingFolder)
{
    return readSettingLineReporting(settingFilePath(workingFolder)).trimmed();
}

store::StoreLocation chosenCatalogue(const QString& workingFolder)
{
    // Read outside the try: a failure to read keeps its own message, and just a StoreError from
    // the setting's text gets the file's name in front.
    const QString setting = catalogueSetting(workingFolder);
    try {
        return catalogueLocation(setting, workingFolder);
    } catch (const store::StoreError& e) {
        throw store::StoreError(QStringLiteral("Файл %1 рабочей папки: %2")
                                    .arg(catalogueSettingFile(), QString::fromUtf8(e.what()))
                                    .toStdString());
    }
}

std::unique_ptr<store::TemplateStore> connectCatalogue(const QString& workingFolder, const QString& setting)
{
    const store::StoreLocation location = catalogueLocation(setting, workingFolder);
    auto store = std::make_unique<store::TemplateStore>(location);
    store->open();
    // Comes after open(), which leaves by an exception on failure, before the file is touched. The
    // embedded catalogue is stored as an empty text, which catalogueLocation maps back to it.
    writeSettingLine(settingFilePath(workingFolder), location.isServer() ? location.text() : QString());
    return store;
}

} // namespace vormid::templates
