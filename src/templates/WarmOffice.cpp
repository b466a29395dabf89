#include "templates/WarmOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vormid::templates {

namespace {

using namespace std::chrono_literals;

// How long a kept LibreOffice may take to open its document and be ready; one that is not ready
// by then is given up, and the conversion goes to a LibreOffice of its own.
constexpr std::chrono::milliseconds startLimit = 30s;

struct Instance
{
    std::unique_ptr<OfficeProfile> profile;
    QString soffice; // the program it was started with
    pid_t group = 0; // its launcher, leader of its process group; 0 while none runs
    QString log;     // what it writes
    QString failed;  // a program it could not be kept running with: not tried again

    QString document() const { return profile->folder() + QStringLiteral("/warm.txt"); }
    // LibreOffice writes this beside a document it has opened for editing: it is ready.
    QString documentLock() const { return profile->folder() + QStringLiteral("/.~lock.warm.txt#"); }
    QString temporary() const { return profile->folder() + QStringLiteral("/tmp"); }
};

std::mutex g_mutex;             // one conversion at a time; guards g_instance
Instance* g_instance = nullptr; // while a WarmOffice lives
std::atomic<qint64> g_runningGroup{0};

void setGroup(Instance& instance, pid_t group)
{
    instance.group = group;
    g_runningGroup = group;
}

// Whether a process of group is alive: not yet dead, as a zombie waiting to be reaped is.
bool groupLives(pid_t group)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(proc.filePath(entry) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent group …", the name in parentheses of its own.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group && fields.at(0) != "Z" && fields.at(0) != "X")
            return true;
    }
    return false;
}

// Kills the group and waits until every process of it is dead.
void killGroup(Instance& instance)
{
    if (instance.group == 0)
        return;
    ::kill(-instance.group, SIGKILL);
    ::waitpid(instance.group, nullptr, 0);
    // The office itself is the launcher's child, reaped by init once orphaned.
    for (int wait = 0; groupLives(instance.group) && wait < 1000; ++wait)
        QThread::msleep(5);
    setGroup(instance, 0);
}

bool isRunning(Instance& instance)
{
    if (instance.group == 0)
        return false;
    if (::waitpid(instance.group, nullptr, WNOHANG) == 0)
        return true;
    killGroup(instance); // the launcher has gone: whatever it left goes too
    return false;
}

// Starts program with arguments in a session of its own, its output going to log and its
// temporary files to temporary; 0 when it cannot be started.
pid_t spawn(const QString& program, const QStringList& arguments, const QString& log, const QString& temporary)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    QByteArray temporaryVariable = "TMPDIR=" + QFile::encodeName(temporary);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "TMPDIR=", 7) != 0)
            envp.push_back(*variable);
    }
    envp.push_back(temporaryVariable.data());
    envp.push_back(nullptr);

    const QByteArray logName = QFile::encodeName(log);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own, so that its whole group can be stopped, and none of the signal
    // handling of this program.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    pid_t pid = 0;
    const int error = posix_spawn(&pid, words.front().constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : 0;
}

// Starts the kept LibreOffice and waits until it is ready. A profile it cannot start with is
// made anew once.
bool start(Instance& instance, const QString& soffice, Deadline deadline)
{
    if (!instance.profile)
        instance.profile = OfficeProfile::take();
    const Deadline ready = std::min(deadline, std::chrono::steady_clock::now() + startLimit);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (instance.profile->prepare(soffice, ready))
            return false;
        QDir(instance.temporary()).removeRecursively();
        QDir().mkpath(instance.temporary());
        QFile document(instance.document());
        if (!document.open(QIODevice::WriteOnly))
            return false;
        document.close();
        QFile::remove(instance.documentLock());
        instance.log = instance.profile->folder() + QStringLiteral("/instance.log");
        const pid_t group = spawn(soffice,
                                  {instance.profile->userInstallation(), QStringLiteral("--headless"),
                                   QStringLiteral("--norestore"), QStringLiteral("--nologo"), instance.document()},
                                  instance.log, instance.temporary());
        if (group == 0)
            return false;
        setGroup(instance, group);
        instance.soffice = soffice;
        while (!QFileInfo::exists(instance.documentLock())) {
            if (!isRunning(instance))
                break;
            if (std::chrono::steady_clock::now() >= ready) {
                killGroup(instance);
                return false;
            }
            QThread::msleep(10);
        }
        if (instance.group != 0)
            return true;
        if (!instance.profile->isKept())
            return false;
        instance.profile->rebuild();
    }
    return false;
}

QString readFrom(const QString& path, qint64 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

} // namespace

WarmOffice::WarmOffice()
{
    const std::lock_guard lock(g_mutex);
    Q_ASSERT(g_instance == nullptr);
    g_instance = new Instance;
}

WarmOffice::~WarmOffice()
{
    const std::lock_guard lock(g_mutex);
    // Killed: its profile holds nothing it would have to save, and told to end it takes more than
    // a second.
    killGroup(*g_instance);
    delete g_instance;
    g_instance = nullptr;
}

qint64 WarmOffice::runningGroup()
{
    return g_runningGroup;
}

std::optional<ProgramRun> convertWithWarmOffice(const QString& soffice, const QStringList& conversion,
                                                const QString& workingFolder, const Environment& environment,
                                                Deadline deadline)
{
    const std::lock_guard lock(g_mutex);
    if (g_instance == nullptr)
        return std::nullopt;
    Instance& instance = *g_instance;
    if (isRunning(instance) && instance.soffice != soffice)
        killGroup(instance);
    if (!isRunning(instance)) {
        // Each try may take startLimit: one that failed is not made again for every conversion.
        if (instance.failed == soffice)
            return std::nullopt;
        if (!start(instance, soffice, deadline)) {
            instance.failed = soffice;
            return std::nullopt;
        }
    }

    const qint64 said = QFileInfo(instance.log).size();
    QStringList arguments{instance.profile->userInstallation(), QStringLiteral("--headless"),
                          QStringLiteral("--norestore"), QStringLiteral("--nologo")};
    arguments += conversion;
    ProgramRun run = runProgram(soffice, arguments, remainingUntil(deadline), workingFolder, environment);
    if (run.outcome == ProgramRun::Outcome::TimedOut) {
        // Hung: the next conversion starts another.
        killGroup(instance);
        return run;
    }
    run.output = readFrom(instance.log, said) + QLatin1Char('\n') + run.output;
    isRunning(instance); // one that died converting is started again next time
    return run;
}

} // namespace vormid::templates
