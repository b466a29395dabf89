#include "app/FirstStart.h"

#include "app/Ui.h"
#include "templates/SampleWorkspace.h"
#include "templates/Settings.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace vormid::ui {

QString defaultSampleFolder()
{
    // Only builds the path; no folder is created here.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .absoluteFilePath(QStringLiteral("Vormid"));
}

bool offerSampleWorkspace(const QString& workingFolder, const QString& sampleFolder)
{
    if (!templates::isFirstStart(workingFolder))
        return false;
    const QString question =
        QStringLiteral("Создать образцы шаблонов в папке «%1»?\n\n"
                       "Это два стандартных и два клиентских шаблона и папка для готовых документов. "
                       "Если ответить «Нет», каталог шаблонов будет пустым.")
            .arg(QDir::toNativeSeparators(sampleFolder));
    if (!askYesNo(question)) {
        // The answer is kept as the choice of no template folder, so that the question comes
        // once; should even that file not be written, the question comes again next time.
        try {
            templates::writeSettingLine(QDir(workingFolder).filePath(templates::templateFolderSettingFile()), QString());
        } catch (const std::exception&) {
        }
        return true;
    }
    try {
        templates::createSampleWorkspace(workingFolder, sampleFolder);
    } catch (const std::exception& e) {
        showMessage(QStringLiteral("Не удалось создать образцы шаблонов: %1").arg(QString::fromUtf8(e.what())));
    }
    return true;
}

} // namespace vormid::ui
