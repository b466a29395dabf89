// The Windows program's catalogue found in the working folder at start: the question whether to
// take its templates over (templates/CatalogueImport.h), and the move itself under a busy window.

#include "app/Busy.h"
#include "app/TForm1.h"
#include "app/Ui.h"
#include "mdb/AccessCatalogue.h"
#include "store/TemplateStore.h"
#include "templates/CatalogueImport.h"
#include "templates/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace vormid {

namespace {

// The problems of a move, as many as a message box holds.
QString problemLines(const QStringList& problems)
{
    constexpr qsizetype kShown = 12;
    QStringList lines = problems.mid(0, kShown);
    if (problems.size() > kShown)
        lines << QStringLiteral("…и ещё %1").arg(problems.size() - kShown);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

bool TForm1::holdsAccessCatalogue() const
{
    if (m_store->location().isServer())
        return false;
    // A regular file only: opening a pipe put there would wait for a writer.
    QFile file(m_store->databasePath());
    return QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly) && mdb::hasAccessSignature(file.read(64));
}

void TForm1::offerAccessMove(const QString& refusal)
{
    const QString database = m_store->databasePath();
    try {
        mdb::checkAccessCatalogue(database);
    } catch (const mdb::AccessError& e) {
        ui::showMessage(QStringLiteral("%1\nПеренести из него шаблоны нельзя: %2.").arg(refusal, e.reason()));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("В рабочей папке база Windows-версии (Access). Перенести её шаблоны в новую базу?"))) {
        ui::showMessage(refusal);
        return;
    }
    // The documents stay in the template folder they were in; without one, the user names it.
    QString folder = templateFolder();
    const bool chosenNow = folder.isEmpty() || !QFileInfo(folder).isDir();
    if (chosenNow) {
        const std::optional<QString> chosen =
            ui::chooseFolder(QStringLiteral("Папка шаблонов Windows-версии"), QFileInfo(database).path());
        if (!chosen) {
            ui::showMessage(refusal);
            return;
        }
        folder = *chosen;
    }
    templates::AccessMove moved;
    try {
        ui::runBusy(this, QStringLiteral("Перенос шаблонов из базы Windows-версии…"),
                    [&] { moved = templates::moveInAccessCatalogue(m_workingDirectory, folder); });
    } catch (const std::exception& e) {
        ui::showMessage(QStringLiteral("%1\nНичего не изменилось: база Windows-версии осталась на месте.")
                            .arg(QString::fromUtf8(e.what())));
        return;
    }
    m_store = std::make_unique<store::TemplateStore>(store::StoreLocation::file(database));
    if (chosenNow) {
        Ed_way_nastr->setText(folder);
        templates::writeSettingLine(settingPath(templates::templateFolderSettingFile()), folder);
    }
    QString report = QStringLiteral("Шаблоны перенесены в новую базу %1. %2\nБаза Windows-версии сохранена как «%3».")
                         .arg(store::defaultDatabaseName(), templates::importSummary(moved.result),
                              QFileInfo(moved.keptAs).fileName());
    if (!moved.plan.problems.isEmpty())
        report += QStringLiteral("\n\n") + problemLines(moved.plan.problems);
    P_exampClick();
    ui::showMessage(report);
}

} // namespace vormid
