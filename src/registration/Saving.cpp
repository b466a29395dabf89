// "Создать" of the registration window: the checks of what the window holds, then the
// template registered, its rows and its document copy together or not at all.

#include "registration/TForm2.h"

#include "app/Controls.h"
#include "app/Ui.h"
#include "store/TemplateStore.h"
#include "templates/AnchorReport.h"
#include "templates/Catalogue.h"
#include "templates/PathRules.h"
#include "templates/TemplateFields.h"
#include "templates/TemplateRegistration.h"

#include <QLineEdit>
#include <QPlainTextEdit>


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
    const templates::AnchorReport report = templates::checkAnchors(*m_anchors, enteredTemplate().categories);
    return report.agrees() || ui::askYesNo(templates::mismatchQuestion(report.problems));
}

} // namespace vormid
