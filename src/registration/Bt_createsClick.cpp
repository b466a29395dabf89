// "Создать" of the registration window: the checks of what the window holds, then the
// template registered, its rows and its document copy together or not at all.

#include "registration/TForm2.h"

#include "app/Controls.h"
#include "app/Ui.h"
#include "store/TemplateStore.h"
#include "templates/AnchorReport.h"
#include "templates/Catalogue.h"
#include "templates/TemplateRegistration.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>
#include <stdexcept>

namespace vormid {

void TForm2::Bt_createsClick()
{
    // A standard template being edited has no categories.
    const bool client = !m_edited || m_edited->stored.kind == store::clientKind();
    if (Ed_naz->text().isEmpty() || M_opis->toPlainText().isEmpty()) {
        ui::showMessage(QStringLiteral("Введите основную информацию о шаблоне"));
        return;
    }
    if (client && !m_cat_c) {
        ui::showMessage(QStringLiteral("Вы не создали категорию или не дозаполнили существующую"));
        return;
    }
    if (!m_way_c) {
        ui::showMessage(QStringLiteral("Подгрузите нужный шаблон документа"));
        return;
    }
    if (m_edited) {
        saveEdited();
        return;
    }
    if (!fieldsAgreeOrAccepted())
        return;
    // The name, the template folder, a taken name and files in the way are checked as the
    // template is registered; a refusal throws its message before anything is stored.
    templates::registerTemplate(m_catalogue.store(), m_catalogue.templateFolder(), enteredTemplate(),
                                templates::SourceCopy::Saved);
    Bt_exitClick();
}

// Fields and anchors that disagree are saved only when the user says so.
bool TForm2::fieldsAgreeOrAccepted()
{
    if (!m_anchors)
        return true;
    const templates::AnchorReport report = templates::compareAnchors(*m_anchors, enteredFieldCount());
    return report.agrees() || ui::askYesNo(templates::mismatchQuestion(report.problems));
}

int TForm2::enteredFieldCount() const
{
    int count = 0;
    for (QObject* child : P_cat->children()) {
        if (auto* block = qobject_cast<ui::Panel*>(child)) {
            for (QObject* control : block->children()) {
                if (auto* edit = qobject_cast<QLineEdit*>(control); edit && ui::tagOf(edit) == ui::kFieldEditTag)
                    ++count;
            }
        }
    }
    return count;
}

templates::NewTemplate TForm2::enteredTemplate() const
{
    // A loaded document of another format gives its conversion.
    const QString document = m_source ? m_source->document() : Ed_way->text();
    templates::NewTemplate entered{Ed_naz->text(), M_opis->toPlainText(), store::clientKind(), {}, document};
    for (QObject* child : P_cat->children()) {
        auto* block = qobject_cast<ui::Panel*>(child);
        if (!block)
            continue;
        std::optional<templates::NewCategory> category;
        for (QObject* control : block->children()) {
            if (ui::tagOf(control) != ui::kCategoryNameTag)
                continue;
            // A label once confirmed; an edit in a stored category.
            if (auto* label = qobject_cast<QLabel*>(control))
                category = templates::NewCategory{label->text(), {}};
            else if (auto* edit = qobject_cast<QLineEdit*>(control))
                category = templates::NewCategory{edit->text(), {}};
        }
        for (QObject* control : block->children()) {
            if (auto* edit = qobject_cast<QLineEdit*>(control); edit && ui::tagOf(edit) == ui::kFieldEditTag) {
                if (!category)
                    throw std::logic_error("Поле категории без названия категории");
                category->fields.append(edit->text());
            }
        }
        if (category)
            entered.categories.append(*category);
    }
    return entered;
}

} // namespace vormid
