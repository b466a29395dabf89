#include "templates/OfficeProfile.h"

#include "base/QtReason.h"
#include "package/AtomicFile.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::templates {

namespace {

// Whether path is a folder of this user's own, no link, that nobody else may enter: made so
// when it is missing, its mode set when it is wider.
bool isPrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    return (status.st_mode & 07777) == 0700 || ::chmod(name.constData(), 0700) == 0;
}

bool isPrivateFolderChain(const QString& profiles)
{
    const QString vormid = QFileInfo(profiles).path();
    return QDir().mkpath(QFileInfo(vormid).path()) && isPrivateFolder(vormid) && isPrivateFolder(profiles);
}

// The processes of this user whose arguments hold argument.
QList<pid_t> processesWith(const QByteArray& argument)
{
    QList<pid_t> found;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number || pid == ::getpid())
            continue;
        struct stat status = {};
        if (::stat(QFile::encodeName(proc.filePath(entry)).constData(), &status) != 0 || status.st_uid != ::geteuid())
            continue;
        QFile cmdline(proc.filePath(entry) + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument))
            found.append(pid);
    }
    return found;
}

// Kills what a killed program of ours left running on a profile: nothing else may use a
// profile whose lock this process holds.
void killLeftovers(const QString& userInstallation)
{
    const QByteArray argument = userInstallation.toUtf8();
    QList<pid_t> left = processesWith(argument);
    for (const pid_t pid : left)
        ::kill(pid, SIGKILL);
    // Gone once reaped, or a zombie with no arguments.
    for (int wait = 0; !left.isEmpty() && wait < 500; ++wait) {
        QThread::msleep(10);
        left = processesWith(argument);
    }
}

// LibreOffice's "major.minor", as its first-start check compares it; cached per program.
std::optional<QString> libreOfficeVersion(const QString& soffice, const QString& userInstallation, Deadline deadline,
                                          std::optional<ProgramRun>& failed)
{
    static std::mutex mutex;
    static QMap<QString, QString> versions;
    {
        const std::lock_guard lock(mutex);
        if (versions.contains(soffice))
            return versions.value(soffice);
    }
    const ProgramRun run = runProgram(soffice, {userInstallation, QStringLiteral("--headless"), QStringLiteral("--version")},
                                      remainingUntil(deadline));
    if (run.outcome == ProgramRun::Outcome::TimedOut) {
        failed = run;
        return std::nullopt;
    }
    static const QRegularExpression version(QStringLiteral("LibreOffice (\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = version.match(run.output);
    if (!run.succeeded() || !match.hasMatch())
        return std::nullopt;
    const QString found = match.captured(1) + QLatin1Char('.') + match.captured(2);
    const std::lock_guard lock(mutex);
    versions.insert(soffice, found);
    return found;
}

// Sets the version LibreOffice compares with its own to tell its first start after an upgrade
// in the profile's settings; false when they are not as LibreOffice writes them.
bool recordVersion(const QString& settingsPath, const QString& version)
{
    QFile settings(settingsPath);
    if (!settings.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(settings.readAll());
    settings.close();
    const QString end = QStringLiteral("</oor:items>");
    if (!text.contains(end))
        return false;
    static const QRegularExpression recorded(
        QStringLiteral("<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\"[^>]*>"
                       "<value>[^<]*</value></prop></item>\\n?"));
    text.remove(recorded);
    text.insert(text.lastIndexOf(end),
                QStringLiteral("<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                               "oor:op=\"fuse\"><value>%1</value></prop></item>\n")
                    .arg(version));
    const QByteArray bytes = text.toUtf8();
    try {
        package::AtomicFile::writeFile(toFsPath(settingsPath), bytes.constData(), std::size_t(bytes.size()));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace

std::chrono::milliseconds remainingUntil(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(1));
}

QString officeProfilesFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/vormid/libreoffice");
}

std::unique_ptr<OfficeProfile> OfficeProfile::take()
{
    std::unique_ptr<OfficeProfile> profile(new OfficeProfile);
    const QString profiles = officeProfilesFolder();
    if (!profiles.isEmpty() && isPrivateFolderChain(profiles)) {
        for (int n = 1; n <= keptProfiles; ++n) {
            auto lock = std::make_unique<QLockFile>(QStringLiteral("%1/%2.lock").arg(profiles).arg(n));
            // Held for as long as the windows keep a LibreOffice running: only a dead holder
            // makes a lock stale.
            lock->setStaleLockTime(0);
            const QString folder = QStringLiteral("%1/%2").arg(profiles).arg(n);
            if (!lock->tryLock(0) || !isPrivateFolder(folder))
                continue;
            profile->m_folder = folder;
            profile->m_lock = std::move(lock);
            killLeftovers(profile->userInstallation());
            return profile;
        }
    }
    profile->m_temporary =
        std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-office-XXXXXX")));
    if (!profile->m_temporary->isValid())
        refuse(base::withDetail(QStringLiteral("Не удалось создать временную папку для LibreOffice"),
                                profile->m_temporary->errorString()));
    profile->m_folder = profile->m_temporary->path();
    return profile;
}

OfficeProfile::~OfficeProfile() = default;

QString OfficeProfile::userInstallation() const
{
    return QStringLiteral("-env:UserInstallation=")
        + QUrl::fromLocalFile(m_folder + QStringLiteral("/profile")).toString(QUrl::FullyEncoded);
}

std::optional<ProgramRun> OfficeProfile::prepare(const QString& soffice, Deadline deadline)
{
    if (!isKept())
        return std::nullopt;
    const QString user = m_folder + QStringLiteral("/profile/user");
    const QString settings = user + QStringLiteral("/registrymodifications.xcu");
    if (!QFileInfo::exists(settings)) {
        const QString temporary = m_folder + QStringLiteral("/tmp");
        QDir().mkpath(temporary);
        const ProgramRun run = runProgram(soffice,
                                          {userInstallation(), QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                           QStringLiteral("--nologo"), QStringLiteral("--terminate_after_init")},
                                          remainingUntil(deadline), m_folder, {{QStringLiteral("TMPDIR"), temporary}});
        if (run.outcome == ProgramRun::Outcome::TimedOut || run.outcome == ProgramRun::Outcome::FailedToStart)
            return run;
        // A LibreOffice that made no profile here makes it, or says why not, when it converts.
        if (!QFileInfo::exists(settings))
            return std::nullopt;
    }
    // LibreOffice writes this log when it has run its self-tests: it took the start for the
    // first after an upgrade.
    const QString selfTests = user + QStringLiteral("/GraphicsRenderTests.log");
    QFile current(settings);
    if (!QFileInfo::exists(selfTests) && current.open(QIODevice::ReadOnly)
        && current.readAll().contains("\"ooSetupLastVersion\""))
        return std::nullopt;
    std::optional<ProgramRun> failed;
    const std::optional<QString> version = libreOfficeVersion(soffice, userInstallation(), deadline, failed);
    if (version && recordVersion(settings, *version))
        QFile::remove(selfTests);
    return failed;
}

void OfficeProfile::rebuild()
{
    QDir(m_folder + QStringLiteral("/profile")).removeRecursively();
}

} // namespace vormid::templates
