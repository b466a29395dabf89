#pragma once

// Adding templates: their rows in the store and their documents in a folder, all or nothing,
// a crash at any moment included. The command line, the registration window and the sample
// workspace all add templates this way.
//
// The rule. While an addition runs, each of its documents has two names: its own,
// "<folder>/<name>.docx", and a pending name beside it, "<folder>/.<name>.docx.adding", two
// hard links of one file. The rows are committed while both names exist; only then does
// the pending name go. So a crash at any moment leaves one of:
// - no row, and at most a pending file: the next addition of that name removes it;
// - no row, and the document under both names: a leftover of ours, which the next addition
//   of that name replaces;
// - the rows and the document (perhaps still with its pending name, which the next
//   addition of that name removes).
// A file under the document's own name that is not one file with its pending name belongs
// to somebody else: it is never replaced, and the addition is refused. An addition holds the
// store's write lock from its start to its commit, so additions never interleave.
// On a file system without hard links the document is moved into place under its own name
// alone; a crash before the commit then leaves a file that the next addition refuses.

#include "store/TemplateStore.h"
#include "templates/NewTemplate.h"

#include <QString>

#include <functional>
#include <vector>

#include <sys/types.h>

namespace vormid::templates {

// The pending name of the document at documentPath: "<folder>/.<file>.adding".
QString pendingPath(const QString& documentPath);

// Whether a file lies at documentPath that no addition of ours left there: one that reserve
// refuses as somebody else's.
bool isOccupied(const QString& documentPath);

// Writes a whole document at the path it is given.
using DocumentWriter = std::function<void(const QString& path)>;

class TemplateAddition
{
public:
    // Begins the store's transaction, which takes its write lock.
    explicit TemplateAddition(store::TemplateStore& store);
    // Unless committed: every document put in place goes, and the rows roll back.
    ~TemplateAddition();
    TemplateAddition(const TemplateAddition&) = delete;
    TemplateAddition& operator=(const TemplateAddition&) = delete;

    // Before the rows of a template: refuses a name the store has already and a file at
    // documentPath that belongs to somebody else, and clears away what an earlier addition
    // of that name left. Throws std::runtime_error whose text is the message for the user.
    void reserve(const QString& name, const QString& documentPath);

    // The rows of a template: its own, then its categories, each followed by its fields, in
    // the order given, which is the order that numbers the anchors of its document.
    void addRows(const NewTemplate& added);

    // Writes the document under its pending name with write, then gives it its own name
    // too, never over a file that is there. Throws std::runtime_error naming the file.
    void place(const QString& documentPath, const DocumentWriter& write);

    // Commits the rows. publish, when given, runs next, while the documents are still
    // pending (a store built aside is moved into place there); when it throws, the documents
    // go. Then the pending names go.
    void commit(const std::function<void()>& publish = {});

private:
    struct Placed
    {
        QString document;
        QString pending; // empty once the document has no pending name
        dev_t device = 0;
        ino_t inode = 0;
    };

    void removePlaced() noexcept;

    store::TemplateStore::Transaction m_transaction;
    store::TemplateStore& m_store;
    std::vector<Placed> m_placed;
    bool m_committed = false;
};

} // namespace vormid::templates
