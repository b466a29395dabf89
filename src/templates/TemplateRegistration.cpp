#include "templates/TemplateRegistration.h"

#include "docx/WordApplication.h"
#include "store/TemplateStore.h"
#include "templates/FileSteps.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

namespace vormid::templates {

void writeSource(const QString& source, const QString& target, SourceCopy copy)
{
    if (copy == SourceCopy::Verbatim) {
        copyFileVerbatim(source, target);
        return;
    }
    engine::WordApplication word;
    word.open(toFsPath(source));
    word.saveAs(toFsPath(target));
    word.quit();
}

QString addTemplate(CatalogueChange& change, const NewTemplate& added, const DocumentWriter& write)
{
    // The name becomes the document's file name: checked before anything else.
    checkedFileName(added.name);
    const QString& templateFolder = change.templateFolder();
    if (templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    if (change.store().template_exists(added.name))
        refuse(duplicateNameMessage());
    const QString folder = templateDocumentFolder(templateFolder, added.kind);
    const QString document = templateDocumentPath(templateFolder, added.kind, added.name);
    if (folder != templateFolder)
        change.makeFolder(folder);
    requireFolderInside(templateFolder, folder);
    if (exists(document))
        refuse(occupiedFileMessage(document));
    change.addTemplate(added);
    change.place(document, write);
    return document;
}

QString registerTemplate(store::TemplateStore& store, const QString& templateFolder, const NewTemplate& added,
                         SourceCopy copy)
{
    checkedFileName(added.name);
    if (templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    // A copy made byte for byte is of a document the engine has read, as a saved one is: a
    // file that is no Word document never becomes a template's document.
    if (copy == SourceCopy::Verbatim) {
        engine::WordApplication word;
        word.open(toFsPath(added.sourceDocument));
    }
    CatalogueChange change(store, templateFolder);
    const QString document = addTemplate(change, added, [&added, copy](const QString& path) {
        writeSource(added.sourceDocument, path, copy);
    });
    change.commit();
    return document;
}

} // namespace vormid::templates
