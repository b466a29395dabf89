/*
 * Turns a template into a saved document, either filled with values or copied as it stands. Both
 * ways first settle the target path, which is where empty folders and bad names are refused, then
 * open the template in a WordApplication of their own and save it through saveInto. A filled
 * document passes its form checks before the engine changes anything, then has its table rows
 * repeated and its anchors filled, in that order. Refusals and failures leave as exceptions, so a
 * returned path means the save went through.
 */
#include "templates/DocumentProduction.h"

#include "docx/RowRepetition.h"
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
    // Comes after makeFolder, so the check looks at a folder that exists, and before the save, so
    // a folder outside documentFolder receives no document.
    requireFolderInside(documentFolder, folder);
    ww.saveOnceAs(toFsPath(path), beforePlacing); // closed once saved
}

} // namespace

void poisk_word(engine::WordApplication& ww, const QString& searchstr, const QString& replacestr)
{
    ww.replaceAll(searchstr.toStdString(), replacestr.toStdString());
}

void fillAnchors(engine::WordApplication& ww, const engine::FieldValues& values)
{
    // The engine chooses the pairs and their order; the lambda only carries them out. field counts
    // from 1 as the anchors do, value from 0, so anchor 3 takes values[2].
    engine::fillAnchors(values.size(), [&](unsigned field, std::size_t value) { ww.fillField(field, values[value]); });
}

void refuseFormProblems(const engine::WordApplication& ww, const engine::FieldValues& values, const QStringList& fieldNames)
{
    // Lines for all problems go into one message, so the user can correct them in one go.
    if (const std::vector<engine::FormProblem> problems = ww.formProblems(values); !problems.empty())
        refuse(formProblemLines(problems, fieldNames).join(QLatin1Char('\n')));
}

QString producedDocumentTarget(const QString& templateFolder, const QString& documentFolder,
                               const QString& templateName, const QString& documentName)
{
    // With both folders empty the user hears of the document folder first; standardCopyTarget
    // checks them the other way round.
    if (documentFolder.isEmpty())
        refuse(noDocumentFolderMessage());
    if (templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    // Both names become file names, checked here: nothing may land outside the chosen folders.
    templateDocumentPath(templateFolder, store::clientKind(), templateName);
    return producedDocumentPath(documentFolder, templateName, documentName);
}

std::vector<engine::RepeatedRows> repeatedRows(const DocumentValues& values)
{
    std::vector<engine::RepeatedRows> tables;
    for (const TableRows& table : values.tables) {
        // firstField counts from 0 and anchors from 1: firstField 4 with fieldCount 3 stands for
        // anchors 5, 6 and 7.
        engine::RepeatedRows rows{unsigned(table.firstField + 1), unsigned(table.fieldCount), {}};
        rows.rows.reserve(std::size_t(table.rows.size()));
        for (const QStringList& row : table.rows) {
            std::vector<std::string> utf8;
            utf8.reserve(std::size_t(row.size()));
            for (const QString& value : row)
                utf8.push_back(value.toStdString());
            rows.rows.push_back(std::move(utf8));
        }
        tables.push_back(std::move(rows));
    }
    return tables;
}

QString produceDocument(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                        const QString& documentName, const QStringList& values, const QStringList& fieldNames,
                        const BeforePlacing& beforePlacing)
{
    // Without tables the row steps of the other overload are skipped.
    return produceDocument(templateFolder, documentFolder, templateName, documentName, DocumentValues{values, {}},
                           fieldNames, beforePlacing);
}

QString produceDocument(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                        const QString& documentName, const DocumentValues& values, const QStringList& fieldNames,
                        const BeforePlacing& beforePlacing)
{
    const QString target = producedDocumentTarget(templateFolder, documentFolder, templateName, documentName);
    engine::WordApplication ww;
    ww.open(toFsPath(templateDocumentPath(templateFolder, store::clientKind(), templateName)));
    // The templates:: qualifier is needed: the variable's own name already hides the function
    // within its initializer.
    const engine::FieldValues fieldValues = templates::fieldValues(values);
    refuseFormProblems(ww, fieldValues, fieldNames);
    if (!values.tables.isEmpty()) {
        // Each form of a table's row against each row's value, every problem at once.
        QStringList lines;
        // Reads the anchor forms while the template row still stands once, before repeatRows
        // multiplies it. problem.row counts from 0, so row 0 is shown as "Строка 1".
        for (const RowFormProblem& problem : rowFormProblems(ww.anchorForms(), values)) {
            lines.append(QStringLiteral("Строка %1 таблицы: ").arg(problem.row + 1)
                         + formProblemLines({problem.problem}, fieldNames).value(0));
        }
        if (!lines.isEmpty())
            refuse(lines.join(QLatin1Char('\n')));
        // Has to come before fillAnchors: the template row must still hold its anchors when it is
        // written once per row, and filling first would use them up.
        ww.repeatRows(repeatedRows(values));
    }
    fillAnchors(ww, fieldValues);
    // beforePlacing runs inside this save; what it throws passes through here to the caller, and
    // no path is returned.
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
    // The path is dropped; the call is made for its refusal of a name that is no valid file name.
    templateDocumentPath(templateFolder, store::standardKind(), templateName);
    return standardCopyPath(documentFolder, templateName);
}

QString copyStandardTemplate(const QString& templateFolder, const QString& documentFolder,
                             const QString& templateName, const BeforePlacing& beforePlacing)
{
    const QString target = standardCopyTarget(templateFolder, documentFolder, templateName);
    engine::WordApplication ww;
    ww.open(toFsPath(templateDocumentPath(templateFolder, store::standardKind(), templateName)));
    // Saved straight after opening, with no checks or filling, so whatever text the standard
    // template holds reaches the copy.
    saveInto(ww, documentFolder, target, beforePlacing);
    ww.quit();
    return target;
}

} // namespace vormid::templates
