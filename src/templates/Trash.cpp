#include "templates/Trash.h"

#include "templates/FileSteps.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace vormid::templates {

namespace {

// The trash's folders are the user's alone.
constexpr unsigned kTrashMode = 0700;
// A record is a few lines; anything larger at its place is not one of ours.
constexpr qint64 kRecordLimit = 64 * 1024;

[[noreturn]] void noTrash(const QString& why)
{
    refuse(QStringLiteral("Не удалось найти корзину: %1").arg(why));
}

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash; a relative XDG_DATA_HOME counts as unset.
QString homeTrash()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || QDir::isRelativePath(home))
            noTrash(QStringLiteral("не задана домашняя папка (переменная HOME)"));
        data = joinPath({home, QStringLiteral(".local/share")});
    }
    return joinPath({QDir::cleanPath(data), QStringLiteral("Trash")});
}

// "name.docx", then "name.2.docx", "name.3.docx", ...
QString numbered(const QString& fileName, int n)
{
    if (n == 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return fileName + QLatin1Char('.') + QString::number(n);
    return fileName.left(dot) + QLatin1Char('.') + QString::number(n) + fileName.mid(dot);
}

QByteArray record(const QString& original)
{
    const QByteArray path = QUrl::toPercentEncoding(original, "/");
    const QByteArray date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    return "[Trash Info]\nPath=" + path + "\nDeletionDate=" + date + "\n";
}

} // namespace

QString TrashEntry::file() const
{
    return joinPath({trash, QStringLiteral("files"), name});
}

QString TrashEntry::record() const
{
    return joinPath({trash, QStringLiteral("info"), name + QStringLiteral(".trashinfo")});
}

TrashEntry chooseTrashEntry(const QString& document)
{
    TrashEntry entry;
    entry.trash = homeTrash();
    entry.original = QFileInfo(document).absoluteFilePath();
    createFolders(joinPath({entry.trash, QStringLiteral("files")}), kTrashMode);
    createFolders(joinPath({entry.trash, QStringLiteral("info")}), kTrashMode);
    entry.info = record(entry.original);
    const QString fileName = QFileInfo(document).fileName();
    for (int n = 1;; ++n) {
        entry.name = numbered(fileName, n);
        if (!exists(entry.record()) && !exists(entry.file()))
            return entry;
    }
}

bool reserveTrashEntry(const TrashEntry& entry)
{
    return createNewFile(entry.record(), entry.info);
}

void fillTrashEntry(const TrashEntry& entry, const QString& document)
{
    switch (linkNoReplace(document, entry.file())) {
    case Linked::Yes:
        break;
    case Linked::Taken:
        refuse(QStringLiteral("Не удалось переместить документ «%1» в корзину: там уже есть файл «%2»")
                   .arg(document, entry.file()));
    case Linked::NoHardLinks:
        copyFileVerbatim(document, entry.file());
        break;
    }
    // Where it went, looked at: the whole file, or the document stays where it was.
    const FileIdentity trashed = identify(entry.file());
    if (!trashed.there || trashed.folder || trashed.size != identify(document).size)
        refuse(QStringLiteral("Не удалось переместить документ «%1» в корзину: в «%2» он не появился")
                   .arg(document, entry.file()));
    syncFolder(joinPath({entry.trash, QStringLiteral("files")}));
}

bool removeTrashEntryQuietly(const TrashEntry& entry) noexcept
{
    try {
        if (!entry.info.startsWith("[Trash Info]\n"))
            return true;
        const QByteArray there = readSmallFile(entry.record(), kRecordLimit);
        if (there == entry.info)
            return removeFileQuietly(entry.file()) && removeFileQuietly(entry.record());
        // Killed after taking the record's name and before its text was in: the record is
        // ours, and no file came after it.
        const FileIdentity record = identifyQuietly(entry.record());
        if (record.regular && record.size < qint64(entry.info.size()) && entry.info.startsWith(there))
            return removeFileQuietly(entry.record());
        // Another record under the name (or none): the name, and its file, are not ours.
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace vormid::templates
