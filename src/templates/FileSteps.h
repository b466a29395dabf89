#pragma once

// Single steps on the files of templates, each a system call or two: the one place of this
// layer that speaks to the file system directly. The catalogue's file-change seam
// (CatalogueChange) and the trash are built from them. A step that fails throws
// std::runtime_error with the message for the user; those called "quietly" report failure
// by their result, for undoing and clearing up, which must not throw.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

namespace vormid::templates {

// The path as the system takes it.
std::string nativePath(const QString& path);
// The system's reason for error, in the user's language.
QString systemReason(int error);

// What lies at a path, a link there not followed.
struct FileIdentity
{
    bool there = false;
    bool regular = false; // a regular file
    bool folder = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // the last change of its content, in nanoseconds since 1970
};

// Throws when the path cannot be looked at (other than not being there).
FileIdentity identify(const QString& path);
// The same without throwing: a path that cannot be looked at is not there.
FileIdentity identifyQuietly(const QString& path);
bool exists(const QString& path);

// Whether a and b are one file (a symbolic link counts as a file of its own): two hard links
// of it, or one name in two letter cases on a file system that ignores case. The one test of
// that kind.
bool sameFile(const QString& a, const QString& b);
// Whether a and b are one name in two letter cases on a file system that ignores case.
bool sameNameInOtherCase(const QString& a, const QString& b);
// Whether the file at path is still the file identified earlier, perhaps on another computer
// of a shared folder: the same inode, size and time of change.
bool stillTheFile(const QString& path, const FileIdentity& earlier);

// Removes the file at path; a file that is not there is no failure.
void removeFile(const QString& path);
// The same, returning whether the file is gone.
bool removeFileQuietly(const QString& path) noexcept;

// How a new name for a file was made.
enum class Linked {
    Yes,         // a second name of the same file
    Taken,       // the name is somebody's already; nothing changed
    NoHardLinks, // the file system has no hard links; nothing changed
};
// Gives the file at from the name to as well, never over a file that is there.
Linked linkNoReplace(const QString& from, const QString& to);

// Gives the file at from the name to, never over a file that is there: false when to is
// taken, and from keeps its name.
bool moveNoReplace(const QString& from, const QString& to);
// Gives the file at from the name to, in place of the file there.
void moveReplacing(const QString& from, const QString& to);
// Both the same, quietly: whether the name was given.
bool moveNoReplaceQuietly(const QString& from, const QString& to) noexcept;
bool moveReplacingQuietly(const QString& from, const QString& to) noexcept;

// Copies source to target, a new file, and flushes it to disk. Throws std::runtime_error
// naming the file that could not be read or written; a target begun is removed again.
void copyFileVerbatim(const QString& source, const QString& target);

// Writes bytes to path, a new file, flushed to disk: false when the name is taken.
bool createNewFile(const QString& path, const QByteArray& bytes);
// The content of a small file; empty when it cannot be read.
QByteArray readSmallFile(const QString& path, qint64 limit);

// Makes the folder (its parent must exist) with the permissions mode leaves, umask aside:
// true when it was made now, false when a folder is there already (made by another process a
// moment before, say). Throws when neither.
bool createFolder(const QString& folder, unsigned mode);
// Makes the folder and every missing parent, each with mode.
void createFolders(const QString& folder, unsigned mode);
// Removes an empty folder; whether it is gone.
bool removeEmptyFolderQuietly(const QString& folder) noexcept;

// Flushes the names in folder to disk: a file's new name must last as long as the rows
// committed after it.
void syncFolder(const QString& folder);

// The user this program runs as, as a number.
unsigned userId();

} // namespace vormid::templates
