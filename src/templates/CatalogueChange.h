#pragma once

// One change of a catalogue's rows and of the files in its template folder together, all or
// nothing, a crash at any moment included. Registering, editing, renaming and deleting
// templates, the sample workspace and an import of many templates are each one change: a
// plan (checks, then rows and file steps) given to this seam, then commit().
//
// The rule. A change holds the store's write lock (its transaction) from its start to its
// commit, so no two changes of one catalogue stand before their commits at once, whichever
// workstation runs them. Each change has an id, "<catalogue>-<random>": the first part is
// the same for every change of the catalogue (a hash of the database file's path, or of the
// server's system identifier, database and schema) and the second its own. Until the commit
// a change only adds names; nothing the catalogue uses is replaced or removed:
// 1. a new file is written under a pending name beside its place,
//    "<folder>/.<file>.<id>.adding", and given its own name too (a second hard link), never
//    over a file that is there; new content for a document is written as
//    "<folder>/.<file>.<id>.editing";
// 2. a record of the change, "<template folder>/.vormid-<id>.change", says which catalogue it
//    belongs to, every step, and the rows it changes as they were and as they will be;
// 3. a document to be renamed gets its new name as a second link; a document to be trashed
//    gets an entry in the trash (a second link, or a copy on another disk).
// Then the rows are committed, then the names are published: pending names go, new content
// replaces the document, old names of renamed, replaced and trashed documents go, and the
// record last, once the rest is on disk.
//
// Every change, as it starts (under the write lock), and the window, as it opens, look in the
// template folder for what changes of this catalogue left there and finish or undo it:
// - a record: when the rows of its templates are as the change made them, it was committed
//   and is finished; when they are as they were before, it is undone (its new names and
//   trash entries go); when they are neither, it is left alone;
// - pending files without a record: the change died before step 2: they go, and so does a
//   document that is one file with its pending name.
// Another catalogue's files (another id prefix, another catalogue in the record) are never
// touched. Holding the write lock, a recovery knows that every change of the catalogue still
// before its commit is dead; one after its commit may still be publishing, and finishing it
// is what its writer does too: each publishing step is done at most once whoever does it
// first. So no recovery undoes a live change. (A writer that lost its server connection
// before its commit has lost the lock with its transaction: its change is undone, as it
// would have been; its own commit then fails.)
// The same files left by an older version of the program (".<file>.adding",
// ".<file>.editing", ".<file>.previous" without an id) are cleared by their own rules.
// On a file system without hard links a new file is moved into place, and a renamed document
// moved, in step 3; the record tells them by their inode, size and time.

#include "store/TemplateStore.h"
#include "templates/NewTemplate.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vormid::templates {

// Writes a whole document at the path it is given.
using DocumentWriter = std::function<void(const QString& path)>;

class CatalogueChange
{
public:
    // Begins the store's transaction, which takes its write lock, and finishes or undoes what
    // dead changes of the catalogue left in templateFolder (none without one). committedAt,
    // when given, is the database file whose presence commits the change: a store built aside
    // and moved there by commit's publish step.
    CatalogueChange(store::TemplateStore& store, const QString& templateFolder, const QString& committedAt = {});
    // Unless committed: the file steps are undone and the rows roll back.
    ~CatalogueChange();
    CatalogueChange(const CatalogueChange&) = delete;
    CatalogueChange& operator=(const CatalogueChange&) = delete;

    store::TemplateStore& store() { return m_store; }
    const QString& templateFolder() const { return m_folder; }

    // The rows. A template the change touches is remembered as it was, so that a recovery can
    // tell whether the change was committed.
    // A new template's rows: its own, then its categories, each followed by its fields (with
    // their types) and its mark of a repeating category, in the order given, which numbers the
    // anchors of its document. Returns its key.
    qint64 addTemplate(const NewTemplate& added);
    // The template of key gets a name and a description; categories, when given, take the
    // place of its categories, fields and marks, written as addTemplate writes them.
    void updateTemplate(qint64 key, const QString& name, const QString& description,
                        const QList<NewCategory>* categories);
    // Every template of oldName (as the store compares names) gets newName.
    void renameTemplates(const QString& oldName, const QString& newName);
    // The template of key goes, with its categories and fields.
    void removeTemplate(qint64 key);

    // The file steps. Each throws std::runtime_error with the message for the user; what a
    // failed step began is undone at once.
    // Makes folder when missing (one folder, its parent there); it goes again unless the change
    // is committed. A folder made meanwhile by somebody else is taken as it is.
    void makeFolder(const QString& folder);
    // A new file at document, written with write under its pending name and given its own name
    // too. A file there already is refused with occupiedFileMessage.
    void place(const QString& document, const DocumentWriter& write);
    // New content for document, which is there: written now, in its place once committed.
    void replace(const QString& document, const DocumentWriter& write);
    // The document from gets the name to, never over a file that is there (refused with
    // renameOccupiedMessage); from goes once committed. Two names of one file in two letter
    // cases (a file system that ignores case) are spelt anew.
    void rename(const QString& from, const QString& to);
    // document goes once committed (its content is in another file by then).
    void retire(const QString& document);
    // document goes to the desktop's trash: an entry there now, the document gone once
    // committed. Throws, leaving everything in place, when the trash cannot take it.
    void trash(const QString& document);

    // Records the change, commits the rows, then publishes the names. publish, when given,
    // runs after the rows are committed and before the names are published (a store built
    // aside is moved into place there); when it throws, the change is undone.
    void commit(const std::function<void()>& publish = {});

    // After commit: where the trashed documents are now.
    QStringList trashedFiles() const;

    // The template a change touches, as a recovery compares it: absent, or its row and the
    // keys of its categories.
    struct Rows
    {
        bool there = false;
        QString name;
        QString description;
        QString kind;
        QStringList categoryKeys;
        bool operator==(const Rows&) const = default;
    };
    struct Step;

private:
    // The fields of category, each with its type when the category has types ("Текст" when not),
    // and its mark of a repeating category.
    void addFields(qint64 categoryKey, const NewCategory& category);
    void touch(qint64 key);
    QString pendingName(const QString& document, const char* step) const;
    void stage(Step step);
    Step& writePending(Step step, const char* name, const DocumentWriter& write);
    void writeRecord();
    void takeStepsAfterRecord();
    void undo() noexcept;

    store::TemplateStore& m_store;
    QString m_folder;
    QString m_catalogue; // which catalogue, as its records name it
    QString m_id;
    std::optional<store::TemplateStore::Transaction> m_transaction;
    std::map<qint64, std::pair<Rows, Rows>> m_templates; // key: as it was, as it will be
    std::vector<Step> m_steps;
    std::vector<QString> m_madeFolders;
    bool m_recorded = false;
    bool m_committed = false;
};

// Finishes or undoes what dead changes of the catalogue of store left in templateFolder, as
// each change does at its start; for the window as it opens, and for a plan that looks at the
// folder before its change begins. committedAt as for CatalogueChange. Touches the store only
// when it finds something of the kind. Throws std::runtime_error when the store cannot be
// reached.
void finishChanges(store::TemplateStore& store, const QString& templateFolder, const QString& committedAt = {});

} // namespace vormid::templates
