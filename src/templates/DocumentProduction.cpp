#include "templates/DocumentProduction.h"

#include "docx/WordApplication.h"
#include "store/StoreNames.h"
#include "templates/FieldChecks.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QFileInfo>

#include <stdexcept>

namespace vormid::templates {

namespace {

// The open document saved at path, in a folder under documentFolder made when missing.
void saveInto(engine::WordApplication& ww, const QString& documentFolder, const QString& path,
              const BeforePlacing& beforePlacing)
{
    const QString folder = QFileInfo(path).path();
    makeFolder(folder);
    requireFolderInside(documentFolder, folder);
    ww.saveAs(toFsPath(path), beforePlacing);
}

} // namespace

void poisk_word(engine::WordApplication& ww, const QString& searchstr, const QString& replacestr)
{
    ww.replaceAll(searchstr.toStdString(), replacestr.toStdString());
}

void fillAnchors(engine::WordApplication& ww, const engine::FieldValues& values)
{
    engine::fillAnchors(values.size(), [&](unsigned field, std::size_t value) { ww.fillField(field, values[value]); });
}

void refuseFormProblems(const engine::WordApplication& ww, const engine::FieldValues& values, const QStringList& fieldNames)
{
    if (const std::vector<engine::FormProblem> problems = ww.formProblems(values); !problems.empty())
        refuse(formProblemLines(problems, fieldNames).join(QLatin1Char('\n')));
}

QString producedDocumentTarget(const QString& templateFolder, const QString& documentFolder,
                               const QString& templateName, const QString& documentName)
{
    if (documentFolder.isEmpty())
        refuse(noDocumentFolderMessage());
    if (templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    // Both names become file names, checked here: nothing may land outside the chosen folders.
    templateDocumentPath(templateFolder, store::clientKind(), templateName);
    return producedDocumentPath(documentFolder, templateName, documentName);
}

QString produceDocument(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                        const QString& documentName, const QStringList& values, const QStringList& fieldNames,
                        const BeforePlacing& beforePlacing)
{
    const QString target = producedDocumentTarget(templateFolder, documentFolder, templateName, documentName);
    engine::WordApplication ww;
    ww.open(toFsPath(templateDocumentPath(templateFolder, store::clientKind(), templateName)));
    const engine::FieldValues fieldValues = templates::fieldValues(values);
    refuseFormProblems(ww, fieldValues, fieldNames);
    fillAnchors(ww, fieldValues);
    saveInto(ww, documentFolder, target, beforePlacing);
    ww.quit();
    return target;
}

QString standardCopyTarget(const QString& templateFolder, const QString& documentFolder, const QString& templateName)
{
    if (templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    if (documentFolder.isEmpty())
        refuse(noDocumentFolderMessage());
    templateDocumentPath(templateFolder, store::standardKind(), templateName);
    return standardCopyPath(documentFolder, templateName);
}

QString copyStandardTemplate(const QString& templateFolder, const QString& documentFolder,
                             const QString& templateName, const BeforePlacing& beforePlacing)
{
    const QString target = standardCopyTarget(templateFolder, documentFolder, templateName);
    engine::WordApplication ww;
    ww.open(toFsPath(templateDocumentPath(templateFolder, store::standardKind(), templateName)));
    saveInto(ww, documentFolder, target, beforePlacing);
    ww.quit();
    return target;
}

} // namespace vormid::templates
