/*
 * Offers the sample templates once per new working folder: a check for existing files, a question,
 * then the creation, each step ending the function early when there is nothing more to do.
 */
#include "app/FirstStart.h"

#include "app/Ui.h"
#include "templates/SampleWorkspace.h"
#include "templates/WorkingFolder.h"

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
    if (templates::holdsWorkingFiles(workingFolder))
        return false;
    const QString question =
        QStringLiteral("Создать образцы шаблонов в папке «%1»?\n\n"
                       "Это два стандартных и два клиентских шаблона и папка для готовых документов. "
                       "Если ответить «Нет», каталог шаблонов будет пустым.")
            .arg(QDir::toNativeSeparators(sampleFolder));
    // "Нет" also returns true, because the result says that the question was asked, not that
    // anything was created.
    if (!askYesNo(question))
        return true;
    // A failure ends in a message and not in an exception, so the caller carries on as after
    // "Нет".
    try {
        templates::createSampleWorkspace(workingFolder, sampleFolder);
    } catch (const std::exception& e) {
        showMessage(QStringLiteral("Не удалось создать образцы шаблонов: %1").arg(QString::fromUtf8(e.what())));
    }
    return true;
}

} // namespace vormid::ui
