#pragma once

// Taking over the catalogue of the Windows program (mdb/AccessCatalogue.h) into the catalogue
// in use, with the template documents of its old template folder. Plan, then write:
// planImport checks everything first and reports every problem at once, each with what
// becomes of the template; importPlan then writes what the plan says in one transaction with
// its document copies, or nothing at all (one change: templates/CatalogueChange.h). vormid-cli
// import-mdb and the main window take over a catalogue this way.

#include "mdb/AccessCatalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vormid::store {
class TemplateStore;
struct TemplateRow;
}

namespace vormid::templates {

struct ImportOptions
{
    // The old template folder: client documents as "<name>.docx", standard ones in its
    // "Стандартный пакет". Empty: the rows alone are taken over, no document is looked at.
    QString documentFolder;
    // A name the catalogue or the file has already gets " (2)", " (3)"... instead of being
    // left out; its document is copied under the new name.
    bool rename = false;
    // A template whose document is missing or does not open is left out instead of being
    // taken over without its document.
    bool skipMissing = false;
};

struct PlannedTemplate
{
    mdb::AccessTemplate rows; // its name as it will be stored
    QString source;           // the document copied into the template folder; empty for none
    QString document;         // where the copy goes
};

struct ImportPlan
{
    QString templateFolder;
    QList<PlannedTemplate> templates; // in the old store's order
    // Every problem, one line each, saying what becomes of the template: left out, renamed, or
    // taken over without its document.
    QStringList problems;
    int categories = 0;
    int fields = 0;
    int copies = 0;       // documents to copy
    int inPlace = 0;      // documents already in the template folder, as they are in the old one
    int leftOut = 0;      // templates not taken over
    int renamable = 0;    // of them, for a name or a document file taken, which rename would avoid
};

// Plans taking over catalogue into a catalogue that holds the templates existing (its
// list_templates) and the template folder templateFolder (where the documents are copied to;
// needed only with options.documentFolder). Names are compared as the store compares them; a
// template whose name is no valid file name is left out. A document is looked for as the
// Windows program found it (a name differing in letter case alone will do), and checked as
// registration checks a source: a file that opens as a document. A file in a document's place
// counts as somebody's: what a dead change of the catalogue left there goes first
// (finishChanges). Writes nothing.
ImportPlan planImport(const QList<store::TemplateRow>& existing, const mdb::AccessCatalogue& catalogue,
                      const QString& templateFolder, const ImportOptions& options);

struct ImportResult
{
    int templates = 0;
    int categories = 0;
    int fields = 0;
    int copied = 0;  // documents copied into the template folder
    int inPlace = 0; // documents that were there already
};

// Writes plan: every template with its categories and fields, and its document copy, all in
// one transaction, or nothing (a crash included). publish, when given, runs after the rows are
// committed, with the copies still pending; when it throws, the copies go again (a catalogue
// built aside is moved into place there). Throws std::runtime_error with the message for the
// user, nothing written, when a planned name has meanwhile come into the catalogue or a file
// into a copy's place.
// committedAt: as for CatalogueChange, the database file whose presence commits the import.
ImportResult importPlan(store::TemplateStore& store, const ImportPlan& plan, const std::function<void()>& publish = {},
                        const QString& committedAt = {});

// The name the Windows program's Vormid_DB.mdb keeps once a catalogue of ours has taken its
// place: "Vormid_DB (Access).mdb", in the same folder.
QString keptAccessCatalogueName();

struct AccessMove
{
    ImportPlan plan;
    ImportResult result;
    QString keptAs; // where the Access file went
};

// Takes over the Windows program's Vormid_DB.mdb of workingFolder: its templates go into a new
// catalogue file, built aside, with the documents of templateFolder (the folder the old
// program used, which the new catalogue goes on using) checked where they lie; a name that
// repeats gets " (2)", its document copied under that name. Only when all is written does the
// Access file, never changed, move to keptAccessCatalogueName() beside it and the new file take
// the name Vormid_DB.mdb. Throws std::runtime_error (mdb::AccessError for the file) with the
// message for the user, everything as it was, when anything fails.
AccessMove moveInAccessCatalogue(const QString& workingFolder, const QString& templateFolder);

// "Перенесено шаблонов: 9, категорий: 17, полей: 42. Скопировано документов: 7."
QString importSummary(const ImportResult& result);
// What importPlan would write, in the same words: "Будет перенесено шаблонов: ..."
QString planSummary(const ImportPlan& plan);

} // namespace vormid::templates
