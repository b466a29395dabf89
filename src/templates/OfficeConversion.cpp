#include "templates/OfficeConversion.h"

#include "base/QtReason.h"
#include "package/AtomicFile.h"
#include "templates/ExternalProgram.h"
#include "templates/Messages.h"
#include "templates/OfficeProfile.h"
#include "templates/PathRules.h"
#include "templates/WarmOffice.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace vormid::templates {

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("«%1»").arg(path);
}

// Whether LibreOffice wrote a file of the format at path.
bool isWritten(const QString& path, const OfficeFormat& format)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(format.magic.size()) == format.magic;
}

// What LibreOffice said, for the detail line: without the lines it writes for every document
// ("convert … using filter …"), which name only our temporary copies.
QString libreOfficeWords(const QString& output)
{
    static const QRegularExpression routine(QStringLiteral("^(convert |Warning: failed to launch javaldx)"));
    QStringList kept;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!routine.match(line.trimmed()).hasMatch())
            kept.append(line.trimmed());
    }
    const QString words = outputTail(kept.join(QLatin1Char(' ')));
    return words.isEmpty() ? QString() : QStringLiteral("LibreOffice: ") + words;
}

// How many LibreOffice processes convert side by side: a LibreOffice waits for much of a
// conversion, so two a core pay, and each takes a couple of hundred MB.
qsizetype parallelProcesses()
{
    return std::clamp(2 * QThread::idealThreadCount(), 2, 4);
}

// Fewer documents than this do not pay for the start of another LibreOffice.
constexpr qsizetype documentsWorthAProcess = 8;

// Converts with a LibreOffice of its own on profile, within limit, the profile's preparation
// included. A kept profile LibreOffice could not start with (it failed before converting
// anything) is made anew, once.
ProgramRun convertAlone(const QString& soffice, OfficeProfile& profile, const QStringList& conversion,
                        const QStringList& outputs, const OfficeFormat& format, std::chrono::milliseconds limit,
                        const QString& workingFolder, const Environment& environment)
{
    const Deadline deadline = std::chrono::steady_clock::now() + limit;
    for (int attempt = 0;; ++attempt) {
        if (std::optional<ProgramRun> failed = profile.prepare(soffice, deadline))
            return *failed;
        QStringList arguments{profile.userInstallation(), QStringLiteral("--headless"), QStringLiteral("--norestore"),
                              QStringLiteral("--nologo")};
        arguments += conversion;
        const ProgramRun run = runProgram(soffice, arguments, remainingUntil(deadline), workingFolder, environment);
        const bool failedToStart = run.outcome == ProgramRun::Outcome::Crashed
                                   || (run.outcome == ProgramRun::Outcome::Finished && run.exitCode != 0);
        const bool nothingWritten =
            std::none_of(outputs.begin(), outputs.end(), [&format](const QString& path) { return isWritten(path, format); });
        if (attempt > 0 || !profile.isKept() || !failedToStart || !nothingWritten)
            return run;
        profile.rebuild();
    }
}

// Runs convert(k) for every k in 0 … count-1 on at most parallelProcesses() threads, this one
// among them; each thread has a profile of its own. An exception from any is thrown here, once
// all are done.
void convertApart(qsizetype count, const std::function<void(qsizetype, OfficeProfile&)>& convert)
{
    std::atomic<qsizetype> next{0};
    std::mutex mutex;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            std::unique_ptr<OfficeProfile> profile;
            for (qsizetype k = next++; k < count; k = next++) {
                if (!profile)
                    profile = OfficeProfile::take();
                convert(k, *profile);
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (qsizetype n = 1; n < std::min(count, parallelProcesses()); ++n) {
        threads.emplace_back(QThread::create(work));
        threads.back()->start();
    }
    work();
    for (const std::unique_ptr<QThread>& thread : threads)
        thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QString requireLibreOffice(const QString& missingMessage)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        refuse(missingMessage);
    return soffice;
}

void convertWithLibreOffice(const QList<ConversionTarget>& targets, const OfficeFormat& format,
                            std::chrono::milliseconds limit, int documentsPerProcess)
{
    if (targets.isEmpty())
        return;
    const QString soffice = requireLibreOffice(format.missing);

    // Removed when this function leaves, whichever way.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-%1-XXXXXX").arg(format.extension)));
    if (!work.isValid())
        refuse(base::withDetail(QStringLiteral("Не удалось создать временную папку для преобразования %1").arg(format.into),
                                work.errorString()));
    const QDir input(work.filePath(QStringLiteral("documents")));
    const QDir output(work.filePath(QStringLiteral("converted")));
    const QString temporary = work.filePath(QStringLiteral("tmp"));
    makeFolder(input.path());
    makeFolder(output.path());
    makeFolder(temporary);
    const auto numbered = [](qsizetype i, const QString& extension) {
        return QString::number(i + 1) + QLatin1Char('.') + extension;
    };

    // LibreOffice reads numbered copies: their outputs cannot collide however the documents are
    // named, and it leaves its lock files here rather than beside the user's documents.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        QFile document(targets.at(i).document);
        if (!document.copy(input.filePath(numbered(i, targets.at(i).extension))))
            refuse(base::withDetail(QStringLiteral("Не удалось прочитать документ %1").arg(quoted(targets.at(i).document)),
                                    document.errorString()));
    }

    // At most documentsPerProcess documents to a process, and a long list spread over a few
    // processes that convert side by side.
    const qsizetype total = targets.size();
    const qsizetype perProcess = std::max(documentsPerProcess, 1);
    const qsizetype parts = std::max((total + perProcess - 1) / perProcess,
                                     std::min(parallelProcesses(), (total + documentsWorthAProcess - 1) / documentsWorthAProcess));
    const auto first = [total, parts](qsizetype part) { return total * part / parts; };
    std::vector<QStringList> conversions;
    std::vector<QStringList> outputs;
    for (qsizetype part = 0; part < parts; ++part) {
        QStringList conversion{QStringLiteral("--convert-to"), format.filter, QStringLiteral("--outdir"), output.path()};
        QStringList written;
        for (qsizetype i = first(part); i < first(part + 1); ++i) {
            conversion.append(input.filePath(numbered(i, targets.at(i).extension)));
            written.append(output.filePath(numbered(i, format.extension)));
        }
        conversions.push_back(conversion);
        outputs.push_back(written);
    }

    const auto check = [&](const ProgramRun& run, qsizetype part) {
        if (run.outcome == ProgramRun::Outcome::TimedOut)
            refuse(QStringLiteral("LibreOffice не закончил преобразование %1 за %2 с и был остановлен; %3")
                       .arg(format.into)
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count())
                       .arg(format.nothingMade));
        if (run.outcome == ProgramRun::Outcome::FailedToStart)
            refuse(base::withDetail(QStringLiteral("Не удалось запустить LibreOffice (%1)").arg(soffice), run.output));
        QStringList failed;
        for (qsizetype i = first(part); i < first(part + 1); ++i) {
            if (!isWritten(output.filePath(numbered(i, format.extension)), format))
                failed.append(quoted(targets.at(i).document));
        }
        if (!failed.isEmpty())
            refuse(base::withDetail(QStringLiteral("LibreOffice не смог преобразовать %1: %2. %3.")
                                        .arg(format.into, failed.join(QStringLiteral(", ")), format.nothingMade),
                                    libreOfficeWords(run.output)));
    };

    // LibreOffice's own temporary files go with the folder too.
    const Environment environment{{QStringLiteral("TMPDIR"), temporary}};
    // The LibreOffice the windows keep running takes the parts one after another; without one,
    // each part goes to a LibreOffice of its own.
    qsizetype handed = 0;
    for (; handed < parts; ++handed) {
        const std::optional<ProgramRun> run =
            convertWithWarmOffice(soffice, conversions.at(std::size_t(handed)), work.path(), environment,
                                  std::chrono::steady_clock::now() + limit);
        if (!run)
            break;
        check(*run, handed);
    }
    std::vector<ProgramRun> runs(std::size_t(parts - handed));
    convertApart(parts - handed, [&](qsizetype k, OfficeProfile& profile) {
        const std::size_t part = std::size_t(handed + k);
        runs[std::size_t(k)] = convertAlone(soffice, profile, conversions.at(part), outputs.at(part), format, limit,
                                            work.path(), environment);
    });
    for (qsizetype k = 0; k < qsizetype(runs.size()); ++k)
        check(runs[std::size_t(k)], handed + k);

    for (qsizetype i = 0; i < targets.size(); ++i) {
        QFile converted(output.filePath(numbered(i, format.extension)));
        if (!converted.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("Не удалось прочитать то, что LibreOffice сделал из документа %1: %2")
                       .arg(quoted(targets.at(i).document), base::fileReason(converted)));
        const QByteArray bytes = converted.readAll();
        package::AtomicFile::writeFile(toFsPath(targets.at(i).output), bytes.constData(), std::size_t(bytes.size()));
    }
}

} // namespace vormid::templates
