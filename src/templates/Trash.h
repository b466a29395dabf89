#pragma once

// The desktop's trash, laid out as the freedesktop.org trash standard says, in the
// user's data folder: $XDG_DATA_HOME/Trash (by default ~/.local/share/Trash), with files/
// holding the trashed files and info/ a record "<name>.trashinfo" for each, which names its
// original place and the time it was trashed. The folders are made when missing. A file goes
// in as a second name of itself where the trash is on its file system, else as a copy (the
// standard's fallback for other disks); the caller removes the original afterwards.
//
// Putting a file into the trash is three steps, so that the catalogue's file-change seam
// (CatalogueChange) can record the entry before it exists and take it back after a crash:
// chooseTrashEntry (a free name), reserveTrashEntry (the record, made exclusively: the name
// is ours), fillTrashEntry (the file). The record's content tells an entry of ours from any
// other of that name.

#include <QByteArray>
#include <QString>

namespace vormid::templates {

struct TrashEntry
{
    QString trash;    // the trash folder ".../Trash"
    QString name;     // the file's name in files/
    QByteArray info;  // the record's content
    QString original; // where the file lay

    QString file() const;
    QString record() const;
};

// The entry for document, its original place: a name free in the trash, which is made with
// its two folders when missing. Throws std::runtime_error with the message for the user when
// the trash cannot be found or made.
TrashEntry chooseTrashEntry(const QString& document);

// Makes the entry's record: false when the name was taken meanwhile (choose again).
bool reserveTrashEntry(const TrashEntry& entry);

// Puts document into the reserved entry: the same file under a second name where the trash
// lies on document's file system, else a copy. Throws std::runtime_error naming the file.
void fillTrashEntry(const TrashEntry& entry, const QString& document);

// Removes the entry's file and record, when the record is the entry's own and a trash record
// at all: undoes the two steps above. Whether nothing of the entry is left.
bool removeTrashEntryQuietly(const TrashEntry& entry) noexcept;

} // namespace vormid::templates
