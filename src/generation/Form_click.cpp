#include "app/TForm1.h"

#include "TForm3.h"
#include "Unit3.h"
#include "app/Controls.h"
#include "app/NameRules.h"
#include "app/Ui.h"
#include "generation/engine/WordApplication.h"
#include "store/TemplateStore.h"

#include <QLabel>
#include <QPointer>

namespace vormid {

namespace {

// A standard template is copied as it stands into the document folder; nothing is shown.
void copyStandardTemplate(const QString& templateFolder, const QString& documentFolder, const QString& name)
{
    using namespace generation;
    if (templateFolder.isEmpty()) {
        ui::showMessage(noTemplateFolderMessage());
        return;
    }
    if (documentFolder.isEmpty()) {
        ui::showMessage(noDocumentFolderMessage());
        return;
    }
    const StandardCopyPaths paths = standardCopyPaths(templateFolder, documentFolder, name);
    engine::WordApplication ww;
    ww.open(toFsPath(paths.source));
    makeFolder(paths.targetFolder);
    app::requireFolderInside(documentFolder, paths.targetFolder);
    ww.saveAs(toFsPath(paths.target));
    ww.quit();
}

} // namespace

// "Формировать" on a catalogue entry: button is the pressed button, a child of the entry.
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
        if (!label || ui::tagOf(label) != 1001)
            continue;
        const QString name = label->text();
        const QString kind = store().get_template_kind(name);
        if (kind != store::clientKind()) {
            copyStandardTemplate(templateFolder(), documentFolder(), name);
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
