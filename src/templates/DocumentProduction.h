#pragma once

// Producing documents from templates: a client template filled with the values of its fields,
// and a standard template copied as it stands. Both write only into the document folder, each
// document whole or not at all (the engine saves atomically).

#include <QString>
#include <QStringList>

namespace vormid::engine {
class WordApplication;
}

namespace vormid::templates {

// Replaces every occurrence of searchstr in ww's open document by replacestr, literally.
void poisk_word(engine::WordApplication& ww, const QString& searchstr, const QString& replacestr);

// Fills the open document's anchors with values, by poisk_word, as engine::fillAnchors orders
// it: anchor k ("<qk>") gets values[k - 1], for k = 1, 2, ... in turn.
void fillAnchors(engine::WordApplication& ww, const QStringList& values);

// Fills the client template templateName from the template folder with values (fillAnchors)
// and saves the result as producedDocumentPath(documentFolder, templateName, documentName),
// its folder made when missing; the template stays as it was. Refuses, before anything is
// read or written, an empty document folder, an empty template folder and names that are no
// valid file names, in this order. Throws std::runtime_error with the message for the user.
// Returns the saved document's path.
QString produceDocument(const QString& templateFolder, const QString& documentFolder, const QString& templateName,
                        const QString& documentName, const QStringList& values);

// Copies the standard template templateName from the template folder's "Стандартный пакет"
// to standardCopyPath(documentFolder, templateName), through the engine, its folder made when
// missing. Refuses an empty template folder, an empty document folder and a name that is no
// valid file name, in this order. Throws std::runtime_error with the message for the user.
// Returns the copy's path.
QString copyStandardTemplate(const QString& templateFolder, const QString& documentFolder,
                             const QString& templateName);

} // namespace vormid::templates
