// The filling window's save buttons: fill the template's anchors from the field edits and
// save the document in the document folder.

#include "TForm3.h"

#include "Unit3.h"
#include "app/NameRules.h"
#include "app/TForm1.h"
#include "app/Ui.h"
#include "generation/engine/WordApplication.h"

#include <QLabel>
#include <QLineEdit>

namespace vormid {

using namespace generation;

void TForm3::Button1Click()
{
    save(AfterSave::Open);
}

void TForm3::Button3Click()
{
    save(AfterSave::Quit);
}

void TForm3::Button2Click()
{
    ui::showMessage(inactiveFunctionMessage());
}

void TForm3::save(AfterSave after)
{
    const QString documentName = Ed_naz->text();
    if (documentName.isEmpty()) {
        ui::showMessage(noDocumentNameMessage());
        return;
    }
    const QList<QLineEdit*> edits = fieldEdits();
    for (const QLineEdit* edit : edits) {
        if (edit->text().isEmpty()) {
            ui::showMessage(emptyFieldMessage());
            return;
        }
    }
    const QString documentFolder = m_form1.documentFolder();
    if (documentFolder.isEmpty()) {
        ui::showMessage(noDocumentFolderMessage());
        return;
    }
    const QString templateFolder = m_form1.templateFolder();
    if (templateFolder.isEmpty()) {
        ui::showMessage(noTemplateFolderMessage());
        return;
    }

    // Both names become file names, checked there: nothing may land outside the chosen folders.
    const FillingPaths paths = fillingPaths(templateFolder, documentFolder, L_name->text(), documentName);
    engine::WordApplication ww([](const std::filesystem::path& path) { ui::openDocument(fromFsPath(path)); });
    ww.open(toFsPath(paths.templateDocument));
    int k = 0;
    for (const QLineEdit* edit : edits)
        poisk_word(ww, anchorText(++k), edit->text());
    makeFolder(paths.outputFolder);
    app::requireFolderInside(documentFolder, paths.outputFolder);
    ww.saveAs(toFsPath(paths.outputDocument));

    // Only now that the document exists may what the user typed go.
    for (QLineEdit* edit : edits)
        edit->clear();
    Ed_naz->clear();

    if (after == AfterSave::Open)
        ww.setVisible();
    else
        ww.quit();
}

} // namespace vormid
