// Editing a stored template in the registration window: the window filled with it, its
// changes saved, or the template deleted.

#include "registration/TForm2.h"

#include "app/Controls.h"
#include "app/Ui.h"
#include "store/TemplateStore.h"
#include "templates/Catalogue.h"
#include "templates/TemplateEditing.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vormid {

void TForm2::startEditing(qint64 key)
{
    templates::NewTemplate stored = templates::storedTemplate(m_catalogue.store(), m_catalogue.templateFolder(), key);
    m_edited = Edited{key, std::move(stored)};
    m_editResult = EditResult::Unchanged;
    setWindowTitle(QStringLiteral("Изменение шаблона"));
    Bt_creates->setText(QStringLiteral("Сохранить"));
    Bt_delete->show();
}

void TForm2::finishEditing()
{
    m_edited.reset();
    setWindowTitle(QStringLiteral("Внесение шаблона"));
    Bt_creates->setText(QStringLiteral("Создать"));
    Bt_delete->hide();
    P_cat->setEnabled(true);
}

void TForm2::fillWithStored()
{
    const templates::NewTemplate& stored = m_edited->stored;
    // Long names from their start.
    Ed_naz->setText(stored.name);
    Ed_naz->setCursorPosition(0);
    M_opis->setPlainText(stored.description);
    // Its document is the loaded source; a missing one has to be replaced by a new source.
    Ed_way->setText(stored.sourceDocument);
    if (!stored.sourceDocument.isEmpty() && QFileInfo(stored.sourceDocument).isFile()) {
        Ed_way->setEnabled(false);
        m_way_c = true;
    }
    if (stored.kind != store::clientKind()) {
        // A standard template has no categories: its name, description and document only.
        P_cat->setEnabled(false);
        return;
    }
    for (const templates::NewCategory& category : stored.categories)
        addStoredCategory(category);
    if (m_way_c)
        loadAnchorsOf(stored.sourceDocument);
    Ed_naz->setFocus();
}

void TForm2::saveEdited()
{
    const bool client = m_edited->stored.kind == store::clientKind();
    // The names of stored categories stayed open to change: none may have been emptied.
    for (ui::Panel* block : ui::childrenOfKind<ui::Panel>(P_cat)) {
        for (QLineEdit* edit : ui::childrenOfKind<QLineEdit>(block)) {
            const int tag = ui::tagOf(edit);
            if ((tag == ui::kFieldEditTag || tag == ui::kCategoryNameTag) && edit->text().isEmpty()) {
                ui::showMessage(QStringLiteral("Вы заполнили не все поля области"));
                return;
            }
        }
    }
    if (client && !fieldsAgreeOrAccepted())
        return;
    templates::NewTemplate edited = enteredTemplate();
    edited.kind = m_edited->stored.kind;
    // A new source is made into the template's document as registering makes it; a standard
    // document is copied as it is.
    templates::updateTemplate(m_catalogue.store(), m_catalogue.templateFolder(), m_edited->key, edited,
                              client ? templates::SourceCopy::Saved : templates::SourceCopy::Verbatim);
    m_editResult = EditResult::Saved;
    Bt_exitClick();
}

void TForm2::Bt_deleteClick()
{
    if (!m_edited)
        return;
    const QString question = QStringLiteral("Удалить шаблон «%1»? Его документ будет перемещён в корзину.")
                                 .arg(m_edited->stored.name);
    if (!ui::askYesNo(question))
        return;
    templates::deleteTemplate(m_catalogue.store(), m_catalogue.templateFolder(), m_edited->key);
    m_editResult = EditResult::Deleted;
    Bt_exitClick();
}

} // namespace vormid
