#include "templates/DocumentProduction.h"

#include "docx/WordApplication.h"
#include "store/StoreNames.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QFileInfo>

#include <stdexcept>

namespace vormid::templates {

namespace {

// The open document saved at path, in a folder under documentFolder made when missing.
void saveInto(engine::WordApplication& ww, const QString& documentFolder, const QString& path)
{
    const QString folder = QFileInfo(path).path();
    makeFolder(folder);
    requireFolderInside(documentFolder, folder);
    ww.saveAs(toFsPath(path));
}

} // namespace

void poisk_word(engine::WordApplication& ww, const QString& searchstr, const QString& replacestr)
{
    ww.replaceAll(searchstr.toStdString(), replacestr.toStdString());
}

void fillAnchors(engine::WordApplication& ww, const QStringList& values)
{
    engine::fillAnchors(std::size_t(values.size()), [&](const std::string& anchor, std::size_t value) {
        poisk_word(ww, QString::fromStdString(anchor), values.at(qsizetype(value)));
    });
}

QString produceDocument(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                        const QString& documentName, const QStringList& values)
{
    if (documentFolder.isEmpty())
        refuse(noDocumentFolderMessage());
    if (templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    // Both names become file names, checked here: nothing may land outside the chosen folders.
    const QString source = templateDocumentPath(templateFolder, store::clientKind(), templateName);
    const QString target = producedDocumentPath(documentFolder, templateName, documentName);
    engine::WordApplication ww;
    ww.open(toFsPath(source));
    fillAnchors(ww, values);
    saveInto(ww, documentFolder, target);
    ww.quit();
    return target;
}

QString copyStandardTemplate(const QString& templateFolder, const QString& documentFolder,
                             const QString& templateName)
{
    if (templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    if (documentFolder.isEmpty())
        refuse(noDocumentFolderMessage());
    const QString source = templateDocumentPath(templateFolder, store::standardKind(), templateName);
    const QString target = standardCopyPath(documentFolder, templateName);
    engine::WordApplication ww;
    ww.open(toFsPath(source));
    saveInto(ww, documentFolder, target);
    ww.quit();
    return target;
}

} // namespace vormid::templates
