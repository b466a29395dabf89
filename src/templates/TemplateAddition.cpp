#include "templates/TemplateAddition.h"

#include "package/AtomicFile.h"
#include "templates/FileSteps.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace vormid::templates {

namespace {

// What lies at a path, without following a link there.
struct Entry
{
    bool there = false;
    struct stat status {};
};

Entry look(const QString& path)
{
    Entry entry;
    if (::lstat(nativePath(path).c_str(), &entry.status) == 0) {
        entry.there = true;
    } else if (errno != ENOENT && errno != ENOTDIR) {
        refuse(QStringLiteral("Не удалось проверить файл «%1»: %2").arg(path, systemReason(errno)));
    }
    return entry;
}

bool oneFile(const Entry& a, const Entry& b)
{
    return a.there && b.there && S_ISREG(a.status.st_mode) && a.status.st_dev == b.status.st_dev
        && a.status.st_ino == b.status.st_ino;
}

// Gives the file at pending the name document as well, never over a file that is there.
// Returns false when document is taken; the pending name is kept when it can be.
bool link(const QString& pending, const QString& document, bool& pendingKept)
{
    pendingKept = true;
    if (::link(nativePath(pending).c_str(), nativePath(document).c_str()) == 0)
        return true;
    const int linkError = errno;
    if (linkError == EEXIST)
        return false;
    if (!withoutHardLinks(linkError))
        refuse(QStringLiteral("Не удалось поместить файл «%1»: %2").arg(document, systemReason(linkError)));
    // A file system without hard links: the document is moved into place instead.
    pendingKept = false;
    return moveNoReplace(pending, document);
}

} // namespace

void syncFolder(const QString& folder)
{
    package::AtomicFile::syncFolder(toFsPath(folder));
}

QString pendingPath(const QString& documentPath)
{
    const QFileInfo info(documentPath);
    return joinPath({info.path(), QLatin1Char('.') + info.fileName() + QStringLiteral(".adding")});
}

bool isOccupied(const QString& documentPath)
{
    const Entry document = look(documentPath);
    return document.there && !oneFile(document, look(pendingPath(documentPath)));
}

TemplateAddition::TemplateAddition(store::TemplateStore& store)
    : m_transaction(store)
    , m_store(store)
{
}

TemplateAddition::~TemplateAddition()
{
    if (!m_committed)
        removePlaced();
}

void TemplateAddition::reserve(const QString& name, const QString& documentPath)
{
    const QString pending = pendingPath(documentPath);
    const Entry document = look(documentPath);
    const Entry pendingEntry = look(pending);
    const bool leftover = oneFile(document, pendingEntry);
    if (m_store.template_exists(name)) {
        // The addition that made them died after its commit, before its last step.
        if (leftover)
            removeFile(pending);
        refuse(duplicateNameMessage());
    }
    if (leftover) {
        // Died before its commit: the document was never a template's.
        removeFile(documentPath);
        removeFile(pending);
        return;
    }
    if (pendingEntry.there)
        removeFile(pending); // died before its document was in place
    if (document.there)
        refuse(occupiedFileMessage(documentPath));
}

void TemplateAddition::addRows(const NewTemplate& added)
{
    const qint64 templateKey = m_store.add_template_of_kind(added.name, added.description, added.kind);
    for (const NewCategory& category : added.categories) {
        const qint64 categoryKey = m_store.add_category(templateKey, category.name);
        for (const QString& field : category.fields)
            m_store.add_field(categoryKey, field);
    }
}

void TemplateAddition::place(const QString& documentPath, const DocumentWriter& write)
{
    const QString pending = pendingPath(documentPath);
    removeFile(pending);
    try {
        write(pending);
    } catch (...) {
        ::unlink(nativePath(pending).c_str());
        throw;
    }
    const Entry written = look(pending);
    if (!written.there || !S_ISREG(written.status.st_mode))
        refuse(QStringLiteral("Не удалось записать файл «%1»").arg(pending));
    Placed placed{documentPath, pending, written.status.st_dev, written.status.st_ino};
    bool pendingKept = true;
    bool linked = false;
    try {
        linked = link(pending, documentPath, pendingKept);
    } catch (...) {
        ::unlink(nativePath(pending).c_str());
        throw;
    }
    if (!linked) {
        ::unlink(nativePath(pending).c_str());
        refuse(occupiedFileMessage(documentPath));
    }
    if (!pendingKept)
        placed.pending.clear();
    m_placed.push_back(placed);
    syncFolder(QFileInfo(documentPath).path());
}

void TemplateAddition::commit(const std::function<void()>& publish)
{
    m_transaction.commit();
    if (publish) {
        try {
            publish();
        } catch (...) {
            removePlaced();
            throw;
        }
    }
    m_committed = true;
    for (const Placed& placed : m_placed) {
        if (!placed.pending.isEmpty())
            ::unlink(nativePath(placed.pending).c_str());
    }
}

void TemplateAddition::removePlaced() noexcept
{
    for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it) {
        struct stat status {};
        const std::string document = nativePath(it->document);
        // Only the file this addition put there, and while its pending name stays, the next
        // addition still knows it as ours should this removal fail.
        if (::lstat(document.c_str(), &status) == 0 && status.st_dev == it->device && status.st_ino == it->inode
            && ::unlink(document.c_str()) != 0)
            continue;
        if (!it->pending.isEmpty())
            ::unlink(nativePath(it->pending).c_str());
    }
    m_placed.clear();
}

} // namespace vormid::templates
