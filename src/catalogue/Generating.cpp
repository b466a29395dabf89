// "Формировать" on a catalogue entry: a standard template is copied into the document
// folder, a client template opens the filling window.

#include "app/TForm1.h"

#include "app/Controls.h"
#include "app/Ui.h"
#include "generation/TForm3.h"
#include "store/TemplateStore.h"
#include "templates/DocumentJournal.h"
#include "templates/PathRules.h"

#include <QLabel>
#include <QPointer>

namespace vormid {

// button is the pressed button, a child of the entry.
void TForm1::Form_click(QWidget* button)
{
    nill_naz();
    QWidget* entry = button ? button->parentWidget() : nullptr;
    if (!entry)
        return;

    // The entry's children may change while the filling window is open; walk a guarded copy.
    QList<QPointer<QObject>> children;
    for (QObject* child : entry->children())
        children.append(child);

    for (const QPointer<QObject>& child : children) {
        auto* label = qobject_cast<QLabel*>(child.data());
        if (!label || ui::tagOf(label) != ui::kNameTag)
            continue;
        const QString name = label->text();
        if (store().get_template_kind(name) != store::clientKind()) {
            // Copied as it stands, and recorded in the register; nothing is shown, unless a
            // copy made before (perhaps filled in since) is there.
            if (const QString folder = documentFolder();
                !folder.isEmpty() && !ui::mayReplaceDocument(templates::standardCopyPath(folder, name)))
                continue;
            templates::copyRecordedStandard(store(), templateFolder(), documentFolder(), name);
            continue;
        }
        if (!m_form3)
            continue;
        m_form3->setDoc(name);
        m_form3->setTemplateName(name);
        m_form3->exec();
    }
}

} // namespace vormid
