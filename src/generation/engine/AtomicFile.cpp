/*
 * Replaces a file in one step: the data goes through a buffer into a temporary file beside the
 * target, and commit renames that over it. Until the rename the target keeps its old content. An
 * object destroyed without a successful commit removes its temporary file. Once committed or
 * failed, it accepts no further write or commit.
 */
#include "AtomicFile.h"

#include "WordApplication.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::engine {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

std::string describe(int error)
{
    return std::strerror(error);
}

// A bare file name has an empty parent path, which open would reject, so the current folder stands
// in. Sharing the target's folder also keeps the rename within one directory.
std::filesystem::path folderOf(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target)
    : m_target(std::move(target))
{
    if (m_target.filename().empty())
        throw EngineError("Не удалось сохранить файл «" + m_target.string() + "»: не указано имя файла");
    const std::filesystem::path folder = folderOf(m_target);
    std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    // The name is hidden and unlikely to clash; O_EXCL makes a clash harmless, and 0666
    // lets the process umask decide the permissions, as for any file the user creates.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Sixteen hexadecimal digits and the terminating zero.
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        // The cut at 200 bytes bounds the name at 1 + 200 + 1 + 16 + 4 = 222 bytes, below the
        // usual limit of 255.
        std::filesystem::path candidate = folder / ("." + m_target.filename().string().substr(0, 200) + "." + suffix + ".tmp");
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = std::move(candidate);
            m_buffer.reserve(kBufferSize);
            return;
        }
        // Only a name clash is worth another attempt; a missing folder or lacking permission would
        // fail the same way again.
        if (errno != EEXIST)
            throw EngineError("Не удалось сохранить файл «" + m_target.string() + "»: не удаётся создать файл в папке «"
                              + folder.string() + "» (" + describe(errno) + ")");
    }
    throw EngineError("Не удалось сохранить файл «" + m_target.string() + "»: не удаётся создать временный файл");
}

AtomicFile::~AtomicFile()
{
    discard();
}

// Can be called repeatedly, since each part is reset once released. After a successful commit both
// are already reset, so the destructor removes nothing.
void AtomicFile::discard() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

// The error number comes in as an argument because close and unlink in discard may overwrite
// errno.
void AtomicFile::fail(const char* what, int error)
{
    m_failed = true;
    discard();
    throw EngineError("Не удалось сохранить файл «" + m_target.string() + "»: " + what + " (" + describe(error) + ")");
}

void AtomicFile::write(const char* data, std::size_t size)
{
    if (m_fd < 0)
        throw EngineError("Не удалось сохранить файл «" + m_target.string() + "»: файл уже закрыт");
    // Flushing first keeps the bytes in order, also when a large piece bypasses the buffer below.
    // With 200 KiB waiting, a piece of 100 KiB first sends out the 200 and is then buffered.
    if (m_buffer.size() + size > kBufferSize)
        flushBuffer();
    if (size >= kBufferSize) {
        writeAll(data, size);
        return;
    }
    m_buffer.append(data, size);
}

void AtomicFile::flushBuffer()
{
    writeAll(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void AtomicFile::writeAll(const char* data, std::size_t size)
{
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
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

void AtomicFile::commit(const Check& check)
{
    if (m_fd < 0)
        throw EngineError("Не удалось сохранить файл «" + m_target.string() + "»: файл уже закрыт");
    flushBuffer();
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(m_fd) != 0)
        fail("ошибка записи на диск", errno);
    if (check) {
        // The check gets the complete temporary file, so when it throws, the target is still
        // untouched.
        try {
            check(m_temporary);
        } catch (...) {
            discard();
            throw;
        }
    }
    const int fd = m_fd;
    // Reset before closing, so that discard, reached through fail, does not close the same
    // descriptor number twice.
    m_fd = -1;
    if (::close(fd) != 0)
        fail("ошибка записи на диск", errno);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        fail("не удаётся заменить файл", errno);
    // The temporary name is gone after the rename; clearing it leaves discard nothing to unlink.
    m_temporary.clear();
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    const int folder = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void AtomicFile::writeFile(const std::filesystem::path& path, const char* data, std::size_t size)
{
    AtomicFile file(path);
    file.write(data, size);
    file.commit();
}

} // namespace vormid::engine
