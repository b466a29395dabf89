// The filling window's "Из таблицы…": one document per row of a table, checked as a whole
// before anything is written, made off the window's thread under a progress dialog that can
// stop it, and recorded in the register with their numbers (templates/DocumentBatch.h).

#include "generation/TForm3.h"

#include "app/Busy.h"
#include "app/Ui.h"
#include "store/TemplateStore.h"
#include "tables/TableFile.h"
#include "templates/Catalogue.h"
#include "templates/DocumentBatch.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

namespace vormid {

namespace {

// A message lists this many problems at most; the rest are counted.
constexpr qsizetype kProblemsShown = 15;

QString problemsMessage(const QStringList& problems)
{
    QString text = QStringLiteral("Документы не созданы: исправьте таблицу.\n\n");
    text += problems.mid(0, kProblemsShown).join(QLatin1Char('\n'));
    if (problems.size() > kProblemsShown)
        text += QStringLiteral("\n… и ещё %1").arg(problems.size() - kProblemsShown);
    return text;
}

} // namespace

void TForm3::B_tableClick()
{
    const QString templateName = L_name->text();
    const templates::TemplateFields templ = templates::clientTemplateFields(m_catalogue.store(), templateName);
    const QStringList columns = templates::fieldColumns(templ);
    const templates::BatchCards cards = templates::batchCards(m_catalogue.store(), templateName);
    const std::optional<QString> file =
        ui::chooseOpenFile(QStringLiteral("Таблицы (*.csv *.xlsx);;CSV (*.csv);;Книги Excel (*.xlsx)"));
    if (!file)
        return;
    const tables::Table table = tables::readTableFile(*file);
    const QString templateFolder = m_catalogue.templateFolder();
    const QString documentFolder = m_catalogue.documentFolder();
    templates::BatchPlan plan = templates::planBatch(templateFolder, documentFolder, templateName, columns, table, false,
                                                     &cards, templ.numberField());
    // Documents that exist already are the only problem: the user may replace them.
    if (plan.existing > 0 && plan.problems.size() == plan.existing) {
        if (!ui::askYesNo(QStringLiteral("В папке «%1» уже есть документов: %2 из %3. Заменить их?")
                              .arg(plan.folder)
                              .arg(plan.existing)
                              .arg(plan.rows.size()),
                          ui::Answer::No))
            return;
        plan = templates::planBatch(templateFolder, documentFolder, templateName, columns, table, true, &cards,
                                    templ.numberField());
    }
    if (!plan.problems.isEmpty()) {
        ui::showMessage(problemsMessage(plan.problems));
        return;
    }

    templates::BatchResult result;
    {
        m_busy = true;
        const auto idle = qScopeGuard([this] { m_busy = false; });
        ui::runWithProgress(this, "BatchProgress", QStringLiteral("Создание документов…"), int(plan.rows.size()),
                            [this, &plan, &result, &templ](const ui::Progress& progress) {
                                templates::BatchOptions options;
                                // Recorded in the register, on a connection of the batch's own.
                                options.journal = templates::BatchJournal{m_catalogue.store().location(), templ, {}};
                                options.cancel = &progress.cancelled;
                                options.progress = [&progress](int done, int total, const QString&) {
                                    progress.report(done, QStringLiteral("Создано документов: %1 из %2").arg(done).arg(total));
                                };
                                result = templates::runBatch(plan, options);
                            });
    }

    // The numbers the rows took: the one offered moves on, unless the user typed another.
    if (m_numberEdit && m_numberEdit->text() == m_offeredNumber)
        offerNumber();

    QString summary = templates::batchSummary(result);
    if (!result.failures.isEmpty())
        summary = result.failures.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + summary;
    if (result.written == 0) {
        ui::showMessage(summary);
        return;
    }
    if (ui::askYesNo(summary + QStringLiteral("\n\nОткрыть папку с документами?")))
        ui::openFolder(plan.folder);
}

} // namespace vormid
