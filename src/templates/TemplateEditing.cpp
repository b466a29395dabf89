#include "templates/TemplateEditing.h"

#include "base/QtReason.h"
#include "store/TemplateStore.h"
#include "templates/CrashPoints.h"
#include "templates/FileSteps.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/TemplateAddition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vormid::templates {

namespace {

bool exists(const QString& path)
{
    struct stat status {};
    return ::lstat(nativePath(path).c_str(), &status) == 0;
}

// Two names of one file: hard links, or one name in two letter cases on a file system that
// ignores case.
bool oneFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(nativePath(a).c_str(), &first) == 0 && ::stat(nativePath(b).c_str(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A hidden name beside path for a step of an edit: "<folder>/.<file>.<step>".
QString besidePath(const QString& path, const char* step)
{
    const QFileInfo info(path);
    return joinPath({info.path(), QLatin1Char('.') + info.fileName() + QLatin1Char('.') + QLatin1String(step)});
}

// Gives the file at from the name to as well, never over a file that is there; on a file
// system without hard links, to becomes a copy.
void linkNoReplace(const QString& from, const QString& to)
{
    if (::link(nativePath(from).c_str(), nativePath(to).c_str()) == 0)
        return;
    const int error = errno;
    if (error == EEXIST)
        refuse(occupiedFileMessage(to));
    if (!withoutHardLinks(error))
        refuse(QStringLiteral("Не удалось поместить файл «%1»: %2").arg(to, systemReason(error)));
    copyFileVerbatim(from, to);
}

// File steps to take back, the last first, unless the change is kept. Each step is a plain
// system call that cannot throw.
class Undo
{
public:
    Undo() = default;
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;
    ~Undo()
    {
        if (m_kept)
            return;
        for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
            (*it)();
    }
    void add(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    void keep() { m_kept = true; }

private:
    std::vector<std::function<void()>> m_steps;
    bool m_kept = false;
};

std::function<void()> unlinkStep(const QString& path)
{
    return [file = nativePath(path)] { ::unlink(file.c_str()); };
}

// The document of a stored template; empty without a template folder, and for a stored name
// that could not be a file name: a file of such a name is not the program's to touch.
QString storedDocument(const QString& templateFolder, const store::TemplateRecord& stored)
{
    if (templateFolder.isEmpty() || !isValidFileName(stored.name))
        return {};
    return templateDocumentPath(templateFolder, stored.kind, stored.name);
}

store::TemplateRecord findOrRefuse(store::TemplateStore& store, qint64 key)
{
    std::optional<store::TemplateRecord> stored = store.find_template(key);
    if (!stored)
        refuse(templateGoneMessage());
    return *stored;
}

// Puts a file back from the trash, where moveToTrash put it, with its trash record.
void restoreFromTrash(const QString& inTrash, const QString& original)
{
    if (!QFile::rename(inTrash, original))
        return;
    const QFileInfo trashed(inTrash);
    QFile::remove(joinPath({trashed.dir().absolutePath(), QStringLiteral("../info"),
                            trashed.fileName() + QStringLiteral(".trashinfo")}));
}

} // namespace

NewTemplate storedTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key)
{
    const store::TemplateRecord stored = findOrRefuse(store, key);
    NewTemplate content{stored.name, stored.description, stored.kind, {}, storedDocument(templateFolder, stored)};
    for (const store::CategoryRow& category : store.list_categories_of(key))
        content.categories.append({category.name, store.list_fields(category.id)});
    return content;
}

void updateTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key,
                    const NewTemplate& edited, SourceCopy copy)
{
    // The name becomes the document's file name: checked before anything else.
    checkedFileName(edited.name);
    // From the checks to the commit under the store's write lock: a name found free stays so.
    store::TemplateStore::Transaction transaction(store);
    const store::TemplateRecord stored = findOrRefuse(store, key);
    if (store.template_exists_besides(edited.name, key))
        refuse(duplicateNameMessage());
    // The document of an older catalogue's templates that share a name is theirs as well.
    const bool oldNameShared = store.template_exists_besides(stored.name, key);

    const QString oldDocument = storedDocument(templateFolder, stored);
    const bool oldThere = !oldDocument.isEmpty() && exists(oldDocument);
    // The template's own document, even when missing, is no new source.
    const bool newSource = !edited.sourceDocument.isEmpty() && edited.sourceDocument != oldDocument
        && !(oldThere && oneFile(edited.sourceDocument, oldDocument));
    if (newSource && templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    QString newDocument;
    if (!templateFolder.isEmpty()) {
        newDocument = templateDocumentPath(templateFolder, stored.kind, edited.name);
        const QString folder = QFileInfo(newDocument).path();
        if (newSource && !QFileInfo(folder).isDir())
            makeFolder(folder); // a standard folder that went meanwhile
        requireFolderInside(templateFolder, folder);
    }
    const bool renamed = !newDocument.isEmpty() && newDocument != oldDocument;
    const bool sameFileRenamed = renamed && oldThere && oneFile(oldDocument, newDocument);
    if (renamed && !sameFileRenamed && exists(newDocument))
        refuse(occupiedFileMessage(newDocument));

    store.update_template(key, edited.name, edited.description);
    if (stored.kind == store::clientKind()) {
        store.remove_categories(key);
        for (const NewCategory& category : edited.categories) {
            const qint64 categoryKey = store.add_category(key, category.name);
            for (const QString& field : category.fields)
                store.add_field(categoryKey, field);
        }
    }

    // The files. Until the commit the old document keeps its name and content (a backup link
    // holds it where it is replaced), so a failure puts back exactly what was there; the
    // names it no longer needs go once the rows are committed.
    Undo undo;
    QStringList obsolete;
    if (newSource) {
        const QString written = besidePath(newDocument, "editing");
        removeFile(written);
        undo.add(unlinkStep(written));
        writeSource(edited.sourceDocument, written, copy);
        if (!renamed && oldThere) {
            const QString backup = besidePath(oldDocument, "previous");
            removeFile(backup);
            if (::link(nativePath(oldDocument).c_str(), nativePath(backup).c_str()) != 0)
                refuse(QStringLiteral("Не удалось сохранить прежний документ «%1»: %2").arg(oldDocument, systemReason(errno)));
            undo.add([backup = nativePath(backup), old = nativePath(oldDocument)] {
                struct stat first {};
                struct stat second {};
                const bool unchanged = ::stat(backup.c_str(), &first) == 0 && ::stat(old.c_str(), &second) == 0
                    && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
                if (unchanged)
                    ::unlink(backup.c_str());
                else
                    ::rename(backup.c_str(), old.c_str());
            });
            obsolete << backup;
            if (::rename(nativePath(written).c_str(), nativePath(newDocument).c_str()) != 0)
                refuse(QStringLiteral("Не удалось заменить файл «%1»: %2").arg(newDocument, systemReason(errno)));
        } else {
            if (!moveNoReplace(written, newDocument))
                refuse(occupiedFileMessage(newDocument));
            undo.add(unlinkStep(newDocument));
            if (oldThere && !oldNameShared)
                obsolete << oldDocument;
        }
    } else if (sameFileRenamed) {
        if (::rename(nativePath(oldDocument).c_str(), nativePath(newDocument).c_str()) != 0)
            refuse(QStringLiteral("Не удалось переименовать файл «%1» в «%2»: %3")
                       .arg(oldDocument, newDocument, systemReason(errno)));
        undo.add([from = nativePath(newDocument), to = nativePath(oldDocument)] { ::rename(from.c_str(), to.c_str()); });
    } else if (renamed && oldThere) {
        linkNoReplace(oldDocument, newDocument);
        undo.add(unlinkStep(newDocument));
        if (!oldNameShared)
            obsolete << oldDocument;
    }
    if (newSource || (renamed && oldThere))
        syncFolder(QFileInfo(newDocument).path());
    crashPoint("placed");

    transaction.commit();
    undo.keep();
    crashPoint("committed");
    for (const QString& path : obsolete)
        ::unlink(nativePath(path).c_str());
}

void deleteTemplate(store::TemplateStore& store, const QString& templateFolder, qint64 key)
{
    store::TemplateStore::Transaction transaction(store);
    const store::TemplateRecord stored = findOrRefuse(store, key);
    const bool shared = store.template_exists_besides(stored.name, key);
    store.remove_template(key);

    const QString document = shared ? QString() : storedDocument(templateFolder, stored);
    QString inTrash;
    if (!document.isEmpty() && exists(document)) {
        requireFolderInside(templateFolder, QFileInfo(document).path());
        QFile file(document);
        if (!file.moveToTrash())
            refuse(base::withDetail(QStringLiteral("Не удалось переместить документ шаблона «%1» в корзину").arg(document),
                                    file.errorString()));
        inTrash = file.fileName();
    }
    try {
        transaction.commit();
    } catch (...) {
        if (!inTrash.isEmpty())
            restoreFromTrash(inTrash, document);
        throw;
    }
}

} // namespace vormid::templates
