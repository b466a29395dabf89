#pragma once

// Producing documents from templates: a client template filled with the values of its fields,
// and a standard template copied as it stands. Both write only into the document folder, each
// document whole or not at all (the engine saves atomically).

#include "docx/FieldValues.h"
#include "templates/DocumentValues.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vormid::engine {
class WordApplication;
struct RepeatedRows;
}

namespace vormid::templates {

// Replaces every occurrence of searchstr in ww's open document by replacestr, literally.
void poisk_word(engine::WordApplication& ww, const QString& searchstr, const QString& replacestr);

// Fills the open document's anchors with values, as engine::fillAnchors orders it: field k's
// anchors ("<qk>", and "<qk:форма>" in their forms) get values[k - 1], for k = 1, 2, ... in
// turn.
void fillAnchors(engine::WordApplication& ww, const engine::FieldValues& values);

// Refuses (std::runtime_error) the fill of ww's open document with values when a form of its
// anchors cannot take its field's value: one line per such form, the field named by
// fieldNames[k - 1] when given (formProblemLines).
void refuseFormProblems(const engine::WordApplication& ww, const engine::FieldValues& values,
                        const QStringList& fieldNames = {});

// Runs once the document is written and on disk, before it takes its place: a throw keeps it
// out, and an older document at its path stays as it was.
using BeforePlacing = std::function<void()>;

// Where produceDocument saves a document, refusing what it refuses first, in its order.
QString producedDocumentTarget(const QString& templateFolder, const QString& documentFolder,
                               const QString& templateName, const QString& documentName);

// Fills the client template templateName from the template folder with values (fillAnchors)
// and saves the result as producedDocumentPath(documentFolder, templateName, documentName),
// its folder made when missing; the template stays as it was. Refuses, before anything is
// read or written, an empty document folder, an empty template folder and names that are no
// valid file names, in this order; then, before anything is written, a form of the template's
// anchors that cannot take its field's value (refuseFormProblems, the fields named by
// fieldNames). Throws std::runtime_error with the message for the user. Returns the saved
// document's path.
QString produceDocument(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                        const QString& documentName, const QStringList& values, const QStringList& fieldNames = {},
                        const BeforePlacing& beforePlacing = {});
// The same with the rows of repeating categories: their template rows are written once per
// row first (docx/RowRepetition.h), then the anchors are filled with values.values, the
// columns' totals counted over the rows (fieldValues).
QString produceDocument(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                        const QString& documentName, const DocumentValues& values, const QStringList& fieldNames = {},
                        const BeforePlacing& beforePlacing = {});

// The rows of values.tables as the engine takes them.
std::vector<engine::RepeatedRows> repeatedRows(const DocumentValues& values);

// Where copyStandardTemplate puts the copy, refusing what it refuses first, in its order.
QString standardCopyTarget(const QString& templateFolder, const QString& documentFolder, const QString& templateName);

// Copies the standard template templateName from the template folder's "Стандартный пакет"
// to standardCopyPath(documentFolder, templateName), through the engine, its folder made when
// missing. Refuses an empty template folder, an empty document folder and a name that is no
// valid file name, in this order. Throws std::runtime_error with the message for the user.
// Returns the copy's path.
QString copyStandardTemplate(const QString& templateFolder, const QString& documentFolder,
                             const QString& templateName, const BeforePlacing& beforePlacing = {});

} // namespace vormid::templates
