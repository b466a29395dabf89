/*
 * Wraps POSIX file calls so that each outcome becomes a result or a refusal worded for the user.
 * Paths pass through nativePath on their way to the system, and errno is read right after the call
 * that set it, before clearing up can change it. Questions about identity rest on lstat, so a link
 * is judged as itself. New files are opened exclusively, flushed, and unlinked again if writing
 * fails. Moves and links do not flush the folder's names; syncFolder is a separate step for the
 * caller.
 */
#include "templates/FileSteps.h"

#include "base/QtReason.h"
#include "package/AtomicFile.h"
#include "templates/CrashPoints.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::templates {

namespace {

FileIdentity identityOf(const struct stat& status)
{
    FileIdentity identity;
    identity.there = true;
    identity.regular = S_ISREG(status.st_mode);
    identity.folder = S_ISDIR(status.st_mode);
    identity.device = std::uint64_t(status.st_dev);
    identity.inode = std::uint64_t(status.st_ino);
    identity.size = qint64(status.st_size);
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec);
    return identity;
}

// The errors after which a copy can do instead of a link. EMLINK belongs here too: the file has as
// many names as its file system allows.
bool withoutHardLinks(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

// A descriptor closed with the object.
struct Descriptor
{
    // Negative means nothing to close: the open failed, or the descriptor was taken out for an
    // explicit close. Do not copy the object, as both copies would close the same number.
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Goes on until all is written, since write may take less than asked: 60 of 100 bytes leaves 40 to
// go. On false the caller reads errno for the reason.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

[[noreturn]] void cannotWrite(const QString& path, int error)
{
    refuse(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, systemReason(error)));
}

[[noreturn]] void cannotRead(const QString& path, int error)
{
    refuse(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, systemReason(error)));
}

} // namespace

std::string nativePath(const QString& path)
{
    return toFsPath(path).native();
}

QString systemReason(int error)
{
    return base::systemReasonText(error);
}

FileIdentity identify(const QString& path)
{
    struct stat status {};
    if (::lstat(nativePath(path).c_str(), &status) == 0)
        return identityOf(status);
    // ENOTDIR means that a parent in the path is no folder, so nothing can lie there either.
    if (errno != ENOENT && errno != ENOTDIR)
        refuse(QStringLiteral("Не удалось проверить файл «%1»: %2").arg(path, systemReason(errno)));
    return {};
}

FileIdentity identifyQuietly(const QString& path)
{
    struct stat status {};
    return ::lstat(nativePath(path).c_str(), &status) == 0 ? identityOf(status) : FileIdentity();
}

bool exists(const QString& path)
{
    return identify(path).there;
}

bool sameFile(const QString& a, const QString& b)
{
    const FileIdentity first = identifyQuietly(a);
    const FileIdentity second = identifyQuietly(b);
    // Both must be there: two missing paths have equal zero numbers and would otherwise pass for
    // one file.
    return first.there && !first.folder && second.there && !second.folder && first.device == second.device
        && first.inode == second.inode;
}

bool sameNameInOtherCase(const QString& a, const QString& b)
{
    // The names are compared first, so the disk is asked only about names that differ in case
    // alone.
    return a != b && a.compare(b, Qt::CaseInsensitive) == 0 && sameFile(a, b);
}

bool stillTheFile(const QString& path, const FileIdentity& earlier)
{
    // The device is left out: another computer numbers a shared folder's device otherwise.
    const FileIdentity now = identifyQuietly(path);
    // Writing in place keeps the inode but shows in the size or the time; a file put in its place
    // shows in the inode.
    return now.there && !now.folder && earlier.there && now.inode == earlier.inode && now.size == earlier.size
        && now.modifiedNs == earlier.modifiedNs;
}

void removeFile(const QString& path)
{
    if (::unlink(nativePath(path).c_str()) != 0 && errno != ENOENT)
        refuse(QStringLiteral("Не удалось удалить файл «%1»: %2").arg(path, systemReason(errno)));
}

bool removeFileQuietly(const QString& path) noexcept
{
    // Building the native path allocates and may throw, which would end the program in a noexcept
    // function.
    try {
        return ::unlink(nativePath(path).c_str()) == 0 || errno == ENOENT;
    } catch (...) {
        return false;
    }
}

Linked linkNoReplace(const QString& from, const QString& to)
{
    // link itself fails when the name exists, so no check beforehand is needed and no file can
    // slip in between.
    if (::link(nativePath(from).c_str(), nativePath(to).c_str()) == 0)
        return Linked::Yes;
    const int error = errno;
    if (error == EEXIST)
        return Linked::Taken;
    // EXDEV: one file system seen through two mounts; a copy must do, as without hard links.
    if (withoutHardLinks(error) || error == EXDEV)
        return Linked::NoHardLinks;
    refuse(QStringLiteral("Не удалось поместить файл «%1»: %2").arg(to, systemReason(error)));
}

bool moveNoReplace(const QString& from, const QString& to)
{
    const std::string source = nativePath(from);
    const std::string target = nativePath(to);
    // The kernel checks the target and renames in one step, so a file made by another process
    // meanwhile is not lost.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // These three say that the flag is not supported here and lead to the check and plain rename
    // below; other errors are real failures.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        refuse(QStringLiteral("Не удалось поместить файл «%1»: %2").arg(to, systemReason(errno)));
    // No rename that refuses to replace: the store's write lock keeps other changes out.
    struct stat status {};
    // lstat, so that even a link leading nowhere counts as a taken name.
    if (::lstat(target.c_str(), &status) == 0)
        return false;
    if (errno != ENOENT && errno != ENOTDIR)
        refuse(QStringLiteral("Не удалось проверить файл «%1»: %2").arg(to, systemReason(errno)));
    if (::rename(source.c_str(), target.c_str()) != 0)
        refuse(QStringLiteral("Не удалось поместить файл «%1»: %2").arg(to, systemReason(errno)));
    return true;
}

void moveReplacing(const QString& from, const QString& to)
{
    if (::rename(nativePath(from).c_str(), nativePath(to).c_str()) != 0)
        refuse(QStringLiteral("Не удалось заменить файл «%1»: %2").arg(to, systemReason(errno)));
}

bool moveNoReplaceQuietly(const QString& from, const QString& to) noexcept
{
    try {
        // False covers both a taken name and a failure; a caller that must tell them apart needs
        // moveNoReplace.
        return moveNoReplace(from, to);
    } catch (...) {
        return false;
    }
}

bool moveReplacingQuietly(const QString& from, const QString& to) noexcept
{
    try {
        return ::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0;
    } catch (...) {
        return false;
    }
}

void copyFileVerbatim(const QString& source, const QString& target)
{
    Descriptor in{::open(nativePath(source).c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        cannotRead(source, errno);
    // O_EXCL refuses a name already there, so the unlink in fail can only meet a target that this
    // call created.
    Descriptor out{::open(nativePath(target).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
    if (out.fd < 0)
        cannotWrite(target, errno);
    // Takes the error as a value because unlink may overwrite errno. Both branches throw, so the
    // code after a call to fail is not reached.
    const auto fail = [&target](int error, bool reading, const QString& path) {
        ::unlink(nativePath(target).c_str());
        if (reading)
            cannotRead(path, error);
        cannotWrite(path, error);
    };
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(errno, true, source);
        if (got == 0)
            break;
        if (!writeAll(out.fd, buffer, std::size_t(got)))
            fail(errno, false, target);
        crashPoint("writing");
    }
    // Write errors may surface only when the data goes to disk, so success is not reported before
    // the flush.
    if (::fsync(out.fd) != 0)
        fail(errno, false, target);
    const int fd = out.fd;
    // Taken from the guard before closing: a second close could hit another file that has been
    // given the same number.
    out.fd = -1;
    if (::close(fd) != 0)
        fail(errno, false, target);
    crashPoint("written");
}

bool createNewFile(const QString& path, const QByteArray& bytes)
{
    // Checking the name and creating the file are one step: of two processes that try at once,
    // just one gets true. Only the owner may read or write the file.
    Descriptor out{::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0) {
        if (errno == EEXIST)
            return false;
        cannotWrite(path, errno);
    }
    if (!writeAll(out.fd, bytes.constData(), std::size_t(bytes.size())) || ::fsync(out.fd) != 0) {
        const int error = errno;
        ::unlink(nativePath(path).c_str());
        cannotWrite(path, error);
    }
    return true;
}

QByteArray readSmallFile(const QString& path, qint64 limit)
{
    // O_NOFOLLOW refuses a link at the end of the path, and O_NONBLOCK keeps the open from waiting
    // on a pipe that has no writer.
    Descriptor in{::open(nativePath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat status {};
    // The open descriptor is examined, not the path, so the type and size belong to the file being
    // read. A file of exactly limit bytes is still read.
    if (in.fd < 0 || ::fstat(in.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit)
        return {};
    QByteArray bytes(qsizetype(status.st_size), '\0');
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(in.fd, bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        // The file ended before its announced size: nothing is returned rather than content padded
        // with zero bytes.
        if (n <= 0)
            return {};
        got += n;
    }
    return bytes;
}

bool createFolder(const QString& folder, unsigned mode)
{
    if (::mkdir(nativePath(folder).c_str(), mode_t(mode)) == 0)
        return true;
    const int error = errno;
    // Made by somebody else meanwhile: there all the same. A link to a folder is judged where
    // it leads (requireFolderInside).
    struct stat status {};
    // stat follows a link, so a link to a folder counts as a folder. If a file holds the name, the
    // refusal gives mkdir's own error.
    if (error == EEXIST && ::stat(nativePath(folder).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return false;
    refuse(QStringLiteral("Не удалось создать папку «%1»: %2").arg(folder, systemReason(error)));
}

void createFolders(const QString& folder, unsigned mode)
{
    struct stat status {};
    if (::stat(nativePath(folder).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return;
    const QString parent = QFileInfo(folder).path();
    // Parents are made first: for a/b/c with only a there, b and then c. A root is its own parent,
    // which ends the recursion.
    if (parent != folder)
        createFolders(parent, mode);
    createFolder(folder, mode);
}

bool removeEmptyFolderQuietly(const QString& folder) noexcept
{
    try {
        // rmdir refuses a folder that still holds something, so its content cannot be lost here.
        return ::rmdir(nativePath(folder).c_str()) == 0 || errno == ENOENT;
    } catch (...) {
        return false;
    }
}

void syncFolder(const QString& folder)
{
    package::AtomicFile::syncFolder(toFsPath(folder));
}

unsigned userId()
{
    return unsigned(::getuid());
}

} // namespace vormid::templates
