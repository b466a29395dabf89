// The filling window's save buttons: the checks of its edits, then the document produced from
// the template with the values of the field edits and recorded in the register, its number
// taken (templates/DocumentJournal.h); "Сохранить и печать" then prints it through the
// system's print service (templates/Printing.h).

#include "generation/TForm3.h"

#include "app/Busy.h"
#include "app/Controls.h"
#include "app/Ui.h"
#include "base/QtReason.h"
#include "generation/RowGrid.h"
#include "generation/FieldEdits.h"
#include "store/JournalStore.h"
#include "store/TemplateStore.h"
#include "templates/Catalogue.h"
#include "templates/DocumentJournal.h"
#include "templates/EnteredRows.h"
#include "templates/PathRules.h"
#include "templates/Printing.h"

#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

namespace vormid {

void TForm3::Button1Click()
{
    if (const std::optional<QString> saved = save())
        ui::openDocument(*saved);
}

void TForm3::Button3Click()
{
    save();
}

void TForm3::Button2Click()
{
    const std::optional<QString> saved = save();
    if (!saved)
        return;
    // The document is saved and the fields are cleared whatever becomes of the printing.
    try {
        print(*saved);
    } catch (const std::exception& e) {
        ui::showMessage(
            base::beforeDetail(QString::fromUtf8(e.what()), QStringLiteral("\n\nДокумент сохранён: %1").arg(*saved)));
    }
}

void TForm3::print(const QString& document)
{
    const QString title = QFileInfo(document).completeBaseName();
    const std::optional<ui::PrintChoice> choice = ui::choosePrinter(title);
    if (!choice)
        return;
    const templates::PrintRequest request{choice->printer, choice->copies, choice->pages, title};
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    ui::runBusy(this, QStringLiteral("Документ «%1» готовится к печати…").arg(title),
                [&document, &request] { templates::printDocument(document, request); });
    ui::showMessage(QStringLiteral("Документ «%1» отправлен на принтер «%2»").arg(title, request.printer));
}

std::optional<QString> TForm3::save()
{
    const QString documentName = templates::enteredName(Ed_naz->text());
    if (documentName.isEmpty()) {
        ui::showMessage(QStringLiteral("Введите название шаблона"));
        return std::nullopt;
    }
    const QList<QWidget*> edits = fieldEdits();
    for (const QWidget* edit : edits) {
        // The number may stay empty: the next free one is taken.
        const QString text = generation::fieldText(edit);
        if (text.isEmpty() && edit != m_numberEdit) {
            ui::showMessage(QStringLiteral("Вы не заполнили все поля"));
            return std::nullopt;
        }
    }
    if (const std::optional<QString> problems = kindProblemsMessage()) {
        ui::showMessage(*problems);
        return std::nullopt;
    }
    const std::optional<templates::DocumentValues> values = enteredValues();
    if (!values)
        return std::nullopt;

    if (const QString folder = m_catalogue.documentFolder();
        !folder.isEmpty() && !ui::mayReplaceDocument(templates::producedDocumentPath(folder, L_name->text(), documentName)))
        return std::nullopt;

    // The k-th field, in block order and within a block in edit order (a grid's in column
    // order), fills anchor k; a form of an anchor that cannot take its value is refused before
    // anything is written; the document is recorded in the register as it takes its place.
    m_fields.name = L_name->text();
    const templates::SavedDocument saved =
        templates::produceRecordedDocument(m_catalogue.store(), m_catalogue.templateFolder(),
                                           m_catalogue.documentFolder(), m_fields, documentName, *values);

    // Only now that the document exists may what the user typed go.
    for (QWidget* edit : edits)
        generation::setFieldText(edit, QString());
    for (ui::Panel* block : blocks()) {
        if (generation::RowGrid* grid = gridOf(block))
            grid->setRows({});
    }
    Ed_naz->clear();
    forgetFilledCards(); // emptied, no block holds a card's values any more
    offerNumber();
    showSaved(saved.path, saved.number);
    return saved.path;
}

std::optional<templates::DocumentValues> TForm3::enteredValues() const
{
    templates::DocumentValues values;
    QStringList problems;
    for (const ui::Panel* block : blocks()) {
        const generation::RowGrid* grid = gridOf(block);
        if (!grid) {
            // The number offered, left as it is, is taken afresh when the document is saved:
            // another workstation may have taken it meanwhile.
            for (const QWidget* edit : generation::fieldEditsOf(block)) {
                const QString text = generation::fieldText(edit);
                values.values.append(edit == m_numberEdit && text == m_offeredNumber ? QString() : text);
            }
            continue;
        }
        const templates::NewCategory& category = grid->category();
        const templates::CheckedRows checked = templates::checkRows(category, grid->rows());
        for (const templates::RowProblem& problem : checked.problems)
            problems << QStringLiteral("«%1», %2").arg(category.name, templates::rowProblemText(problem));
        if (checked.kept.isEmpty())
            problems << QStringLiteral("«%1»: нет ни одной заполненной строки").arg(category.name);
        values.tables.append({values.values.size(), category.fields.size(), checked.kept});
        for (qsizetype f = 0; f < category.fields.size(); ++f)
            values.values.append(QString());
    }
    if (!problems.isEmpty()) {
        ui::showMessage(QStringLiteral("Таблицы заполнены не до конца:\n") + problems.join(QLatin1Char('\n')));
        return std::nullopt;
    }
    return values;
}

std::optional<QString> TForm3::kindProblemsMessage() const
{
    QStringList lines;
    for (const QWidget* edit : fieldEdits()) {
        if (generation::isMarked(edit))
            lines.append(QStringLiteral("«%1»: %2").arg(generation::fieldName(edit), generation::problemOf(edit)));
    }
    if (lines.isEmpty())
        return std::nullopt;
    // One field as the register says a number that is no number: "Поле «…»: …".
    if (lines.size() == 1)
        return QStringLiteral("Поле ") + lines.first();
    return QStringLiteral("Значения полей не подходят к их виду:\n") + lines.join(QLatin1Char('\n'));
}

void TForm3::offerNumber()
{
    m_offeredNumber.clear();
    if (!m_numberEdit)
        return;
    m_offeredNumber =
        QString::number(m_catalogue.store().journal().nextNumber(m_fields.key, QDate::currentDate().year()));
    m_numberEdit->setText(m_offeredNumber);
    m_numberEdit->setToolTip(QStringLiteral("%1: следующий свободный номер; можно ввести другой")
                                 .arg(m_fields.fields.value(m_fields.numberField()).name));
}

void TForm3::showSaved(const QString& document, std::optional<qint64> number)
{
    const QFileInfo info(document);
    m_savedFolder = info.absolutePath();
    // The folder cut in its middle, or the whole line, where it does not fit.
    const QFontMetrics metrics = L_saved->fontMetrics();
    const QString prefix = number ? QStringLiteral("Сохранено: %1, № %2 — ").arg(info.fileName()).arg(*number)
                                  : QStringLiteral("Сохранено: %1 — ").arg(info.fileName());
    const int room = L_saved->width() - metrics.horizontalAdvance(prefix);
    QString line = prefix + metrics.elidedText(m_savedFolder, Qt::ElideMiddle, room);
    if (room < metrics.horizontalAdvance(QStringLiteral("/…/")))
        line = metrics.elidedText(prefix + m_savedFolder, Qt::ElideMiddle, L_saved->width());
    L_saved->setText(QStringLiteral("<a href=\"folder\">%1</a>").arg(line.toHtmlEscaped()));
    L_saved->setToolTip(document);
    L_saved->show();
}

} // namespace vormid
