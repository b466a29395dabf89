#include "package/AtomicFile.h"

#include "base/Reason.h"
#include "package/PackageError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::package {

namespace {

// Small enough to come from the heap and be reused (a larger buffer is mapped anew for every
// file, each of its pages a fault), large enough that writing costs few calls.
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kSuffixDigits = 16;

std::filesystem::path folderOf(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Whether name is that of a temporary file of ours: ".<name>.<16 hex digits>.tmp".
bool isTemporaryName(std::string_view name)
{
    constexpr std::string_view kTail = ".tmp";
    const std::size_t fixed = 1 + 1 + kSuffixDigits + kTail.size();
    if (name.size() <= fixed || name.front() != '.' || name.substr(name.size() - kTail.size()) != kTail)
        return false;
    const std::string_view digits = name.substr(name.size() - kTail.size() - kSuffixDigits, kSuffixDigits);
    if (name[name.size() - kTail.size() - kSuffixDigits - 1] != '.')
        return false;
    return std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Gives the new file at fd the permissions, and where the process may the owner, of the
// regular file it replaces at path.
void keepAttributesOf(const std::filesystem::path& path, int fd)
{
    struct stat old{};
    if (::lstat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
        return;
    // Best effort: where the process may not give the file to the owner, it gives it at least
    // to the group, and where not even that, the file stays the process's own.
    const auto giveTo = [fd](uid_t owner, gid_t group) { return ::fchown(fd, owner, group) == 0; };
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && !giveTo(old.st_uid, old.st_gid))
        giveTo(static_cast<uid_t>(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 0777);
}

// Removes the temporary files a killed writer left in folder: ours by name and owner, and
// locked by nobody. A live writer holds its file locked from the moment it has it until it
// has renamed it, so its file is never taken. Best effort: what cannot be removed stays.
void removeStaleTemporaries(const std::filesystem::path& folder)
{
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    const int folderFd = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info{};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(directory);
}

int createFile(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// The random part of temporary names: seeded once per thread, not once per file.
std::uint64_t randomSuffix()
{
    thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    return random();
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target, const FileGroup* group)
    : m_target(std::move(target))
    , m_syncFolder(group == nullptr)
{
    if (m_target.filename().empty())
        throw PackageError("Не удалось сохранить файл «" + m_target.string() + "»: не указано имя файла");
    const std::filesystem::path folder = folderOf(m_target);
    if (!group)
        removeStaleTemporaries(folder);
    // The name is hidden and unlikely to clash; O_EXCL makes a clash harmless, and 0666
    // lets the process umask decide the permissions, as for any file the user creates.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[kSuffixDigits + 1];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(randomSuffix()));
        std::string name = ".";
        name += m_target.filename().string().substr(0, 200);
        name += std::string(".") + suffix + ".tmp";
        std::filesystem::path candidate = folder / name;
        const int fd = group ? group->create(candidate) : createFile(candidate);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR)
                throw PackageError("Не удалось сохранить файл «" + m_target.string() + "»: папка «" + folder.string()
                                   + "» не найдена");
            if (error != EEXIST)
                throw PackageError("Не удалось сохранить файл «" + m_target.string() + "»: не удаётся создать файл в папке «"
                                   + folder.string() + "»: " + base::systemReason(error));
            continue;
        }
        // Locked for as long as it is written (a file system without locks just goes without).
        // Another save may have taken the file for a dead writer's before the lock (it removes
        // such a file holding its lock, so by now it is gone): then the file has no name left,
        // and a new one is tried.
        ::flock(fd, LOCK_EX);
        struct stat mine{};
        if (::fstat(fd, &mine) != 0 || mine.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_temporary = std::move(candidate);
        return;
    }
    throw PackageError("Не удалось сохранить файл «" + m_target.string() + "»: не удаётся создать временный файл");
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::discard() noexcept
{
    // Removed before it is unlocked, so no other save can be busy removing it too.
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void AtomicFile::fail(const char* what, int error)
{
    m_failed = true;
    discard();
    throw PackageError("Не удалось сохранить файл «" + m_target.string() + "»: " + what + ": " + base::systemReason(error));
}

void AtomicFile::write(const char* data, std::size_t size)
{
    if (m_fd < 0)
        throw PackageError("Не удалось сохранить файл «" + m_target.string() + "»: файл уже закрыт");
    if (m_buffer.size() + size > kBufferSize)
        flushBuffer();
    if (size >= kBufferSize) {
        writeAll(data, size);
        return;
    }
    if (m_buffer.capacity() < kBufferSize)
        m_buffer.reserve(kBufferSize);
    m_buffer.append(data, size);
}

void AtomicFile::flushBuffer()
{
    writeAll(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void AtomicFile::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("ошибка записи", errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void AtomicFile::commit()
{
    if (!m_prepared)
        prepare();
    syncData();
    commitSynced();
}

void AtomicFile::prepare(const Check& check)
{
    if (m_fd < 0)
        throw PackageError("Не удалось сохранить файл «" + m_target.string() + "»: файл уже закрыт");
    flushBuffer();
    std::string().swap(m_buffer); // a prepared file may wait a while among many
    keepAttributesOf(m_target, m_fd);
    if (check) {
        try {
            check(m_temporary);
        } catch (...) {
            discard();
            throw;
        }
    }
    m_prepared = true;
}

void AtomicFile::syncData()
{
    if (m_fd < 0)
        throw PackageError("Не удалось сохранить файл «" + m_target.string() + "»: файл уже закрыт");
    if (::fsync(m_fd) != 0)
        fail("ошибка записи на диск", errno);
}

void AtomicFile::commitSynced()
{
    if (m_fd < 0 || !m_prepared)
        throw PackageError("Не удалось сохранить файл «" + m_target.string() + "»: файл не подготовлен");
    // Renamed while still locked, so that no other save takes it for a dead writer's file.
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        fail("не удаётся заменить файл", errno);
    m_temporary.clear();
    // Its data is on disk already; closing can no longer lose any of it.
    ::close(m_fd);
    m_fd = -1;
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    if (m_syncFolder)
        syncFolder(folderOf(m_target));
}

void AtomicFile::syncFolder(const std::filesystem::path& folder)
{
    // Best effort: some file systems do not sync folders, and the files themselves are on
    // disk already.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void AtomicFile::writeFile(const std::filesystem::path& path, const char* data, std::size_t size)
{
    AtomicFile file(path);
    file.write(data, size);
    file.commit();
}

FileGroup::FileGroup(const std::filesystem::path& folder)
{
    removeStaleTemporaries(folder);
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int FileGroup::create(const std::filesystem::path& path) const
{
    const std::lock_guard lock(m_creating);
    return createFile(path);
}

FileGroup::~FileGroup()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileGroup::syncFiles()
{
    // syncfs reports a write that failed on the file system since m_fd was opened (Linux
    // 5.8 and later), so none of the group's files escapes it.
    return m_fd >= 0 && ::syncfs(m_fd) == 0;
}

void FileGroup::syncFolder()
{
    // Best effort, as for a single file.
    if (m_fd >= 0)
        ::fsync(m_fd);
}

} // namespace vormid::package
