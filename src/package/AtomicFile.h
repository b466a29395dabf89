#pragma once

#include "package/ByteSink.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace vormid::package {

class FileGroup;

// Writes a file so that it appears whole or not at all: the bytes go to a temporary file in
// the target's folder, which commit() flushes to disk and renames over the target. Until
// then an existing target is untouched; a writer destroyed without commit() leaves nothing.
//
// The temporary file (".<target name>.<16 hex digits>.tmp") stays locked (flock) while it is
// written. A writer killed outright cannot remove its file, so each new AtomicFile first
// removes the files of that pattern in its folder that nobody holds locked.
class AtomicFile : public ByteSink
{
public:
    // Creates the temporary file; throws PackageError when the folder does not take it. A
    // file of a group leaves the folder's sweep and sync to the group.
    explicit AtomicFile(std::filesystem::path target, const FileGroup* group = nullptr);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const char* data, std::size_t size) override;

    // Reads the temporary file once it is written in full, before it takes the target's
    // place; throws PackageError when the file is not what it should be.
    using Check = std::function<void(const std::filesystem::path& written)>;
    // Flushes the temporary file to disk and renames it onto the target: prepare() unless
    // it was prepared, syncData(), commitSynced(). A target that exists keeps its
    // permissions (and its owner, where the process may give it); a new file gets those the
    // umask leaves.
    void commit();

    // The steps of commit(), for a caller that makes many files durable together (see
    // FileGroup): each is prepared, then they are all put on disk at once (or, where that
    // cannot be done, syncData() each), then each is committed with commitSynced(). A file
    // never takes its target's place before its bytes are on disk, so a crash leaves it
    // whole or absent.
    //
    // Writes out the buffered bytes and runs check on the file, without waiting for the disk.
    void prepare(const Check& check = {});
    // Waits until the file's bytes are on disk.
    void syncData();
    // Renames a prepared file, whose bytes are on disk, onto the target.
    void commitSynced();

    const std::filesystem::path& target() const { return m_target; }
    // Whether writing failed (the message named the file already).
    bool failed() const { return m_failed; }

    // Waits until folder's entries (new and renamed files) are on disk, where the file
    // system can sync a folder.
    static void syncFolder(const std::filesystem::path& folder);

    // Writes bytes to path atomically in one call.
    static void writeFile(const std::filesystem::path& path, const char* data, std::size_t size);

private:
    void flushBuffer();
    void writeAll(const char* data, std::size_t size);
    [[noreturn]] void fail(const char* what, int error);
    void discard() noexcept;

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    bool m_failed = false;
    bool m_syncFolder = true; // not for a file of a group
    bool m_prepared = false;
    std::string m_buffer;
};

// Many files written atomically into one folder, made durable together: one sync of the
// file system stands for a sync of each file, and the folder is cleared of dead writers'
// files once, before the first (each AtomicFile would read the whole, growing folder).
//
//     FileGroup group(folder);
//     AtomicFile file(folder / name, &group);     ... file.prepare(check);
//     if (!group.syncFiles()) file.syncData();    ... file.commitSynced();
//     group.syncFolder();                          after the last commit
class FileGroup
{
public:
    // Removes dead writers' temporary files from folder and holds it open, so that
    // syncFiles() reports a failed write of any file written from now on.
    explicit FileGroup(const std::filesystem::path& folder);
    ~FileGroup();
    FileGroup(const FileGroup&) = delete;
    FileGroup& operator=(const FileGroup&) = delete;

    // Waits until every file written on the folder's file system is on disk; false when the
    // system could not say that they are (a write failed, perhaps of another program's file,
    // or the folder cannot be synced): then each file needs its own syncData().
    bool syncFiles();
    // Waits until the folder's entries, the committed names, are on disk.
    void syncFolder();

    // Creates a new file at path (open(2) with O_CREAT | O_EXCL), one at a time: threads that
    // create many files in one folder at once spin on the folder's lock in the kernel, longer
    // than the creating itself takes.
    int create(const std::filesystem::path& path) const;

private:
    int m_fd = -1; // the folder
    mutable std::mutex m_creating;
};

} // namespace vormid::package
