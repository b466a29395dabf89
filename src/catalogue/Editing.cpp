// "Редактировать" on a catalogue entry: the template edited or deleted in the registration
// window, and the entry showing the outcome.

#include "app/TForm1.h"

#include "app/Ui.h"
#include "catalogue/CatalogueList.h"
#include "registration/TForm2.h"
#include "store/TemplateStore.h"
#include "templates/Messages.h"

#include <QPointer>

namespace vormid {

// button is the entry's "Редактировать". The template is the entry's own, by its key, even
// when other templates share its name. Afterwards the entry shows the template as saved, or
// leaves the list when it was deleted; the rest of the list stays as it was.
void TForm1::red_click(QWidget* button)
{
    nill_naz();
    QPointer<QWidget> entry = button ? button->parentWidget() : nullptr;
    if (!entry || !m_form2)
        return;
    if (templateFolder().isEmpty()) {
        ui::showMessage(templates::noTemplateFolderMessage());
        return;
    }
    const qint64 key = catalogue::CatalogueList::templateKey(entry);
    m_form2->startEditing(key);
    m_form2->exec();
    const TForm2::EditResult result = m_form2->editResult();
    m_form2->finishEditing();
    if (!entry || result == TForm2::EditResult::Unchanged)
        return;
    const std::optional<store::TemplateRecord> now =
        result == TForm2::EditResult::Saved ? m_store->find_template(key) : std::nullopt;
    if (now)
        m_list->showTemplate(entry, now->name, now->description);
    else
        m_list->removeEntry(entry);
}

} // namespace vormid
