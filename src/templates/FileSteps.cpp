#include "templates/FileSteps.h"

#include "base/QtReason.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::templates {

std::string nativePath(const QString& path)
{
    return toFsPath(path).native();
}

QString systemReason(int error)
{
    return base::systemReasonText(error);
}

void removeFile(const QString& path)
{
    if (::unlink(nativePath(path).c_str()) != 0 && errno != ENOENT)
        refuse(QStringLiteral("Не удалось удалить файл «%1»: %2").arg(path, systemReason(errno)));
}

bool withoutHardLinks(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

bool moveNoReplace(const QString& from, const QString& to)
{
    const std::string source = nativePath(from);
    const std::string target = nativePath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        refuse(QStringLiteral("Не удалось поместить файл «%1»: %2").arg(to, systemReason(errno)));
    // No rename that refuses to replace: the store's write lock keeps other changes out.
    struct stat status {};
    if (::lstat(target.c_str(), &status) == 0)
        return false;
    if (errno != ENOENT && errno != ENOTDIR)
        refuse(QStringLiteral("Не удалось проверить файл «%1»: %2").arg(to, systemReason(errno)));
    if (::rename(source.c_str(), target.c_str()) != 0)
        refuse(QStringLiteral("Не удалось поместить файл «%1»: %2").arg(to, systemReason(errno)));
    return true;
}

} // namespace vormid::templates
