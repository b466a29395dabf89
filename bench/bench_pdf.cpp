// PDF and printing through LibreOffice, side by side with what a user would script, in turns
// (one round runs every contender once; medians over the rounds, ratios pair by pair):
//
// - print: "Сохранить и печать" of a page, from the fill to the job in the printer's queue (lp
//   has returned), on the tests' own CUPS server (tests/util/cups-server): the windows with
//   their kept LibreOffice (a second and later print), a LibreOffice started for the print on
//   a kept profile (the first print of a run, and vormid-cli fill X.pdf), the same on a new
//   profile each time (as before profiles were kept), and the script: vormid-cli fill, soffice
//   --convert-to pdf, lp.
// - batch: vormid-cli batch --pdf of ROWS rows (whole process), against the script vormid-cli
//   fill per row and one soffice call for all documents: on a profile that only headless runs
//   made (LibreOffice then takes each start for its first after an upgrade), and on one whose
//   LibreOffice version is recorded (as a LibreOffice used on the desktop leaves it); in the
//   first round also one soffice call per document.
// - handover: a conversion handed to a running LibreOffice by a second soffice on its profile,
//   against the same through LibreOffice's UNO interface (bench/office_uno.py, one connection
//   kept open, its own timing), and what either does when the running LibreOffice hangs.
//
//   bench_pdf [--rounds N] [--rows ROWS] [--before OLD_VORMID_CLI] [print] [batch] [handover]
//
// Needs LibreOffice, CUPS (scripts/install-deps) and, for the UNO contender, python3-uno.

#include "BenchDocuments.h"
#include "Median.h"
#include "store/TemplateStore.h"
#include "tables/Table.h"
#include "tables/TableFile.h"
#include "templates/DocumentBatch.h"
#include "templates/DocumentProduction.h"
#include "templates/ExternalProgram.h"
#include "templates/OfficeProfile.h"
#include "templates/PathRules.h"
#include "templates/PdfConversion.h"
#include "templates/Printing.h"
#include "templates/Settings.h"
#include "templates/WarmOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <unistd.h>

using namespace vormid;

namespace {

const QString kTemplate = QStringLiteral("Договор");
const QString kPrinter = QStringLiteral("VormidTestPDF");


QString figures(const std::vector<double>& ms)
{
    if (ms.empty())
        return QStringLiteral("—");
    const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
    return QStringLiteral("%1 ms (%2–%3)").arg(median(ms), 0, 'f', 0).arg(*low, 0, 'f', 0).arg(*high, 0, 'f', 0);
}

// The values of row r: "Значение K строки R".
QStringList rowValues(int anchors, int r)
{
    QStringList values;
    for (int k = 1; k <= anchors; ++k)
        values.append(QStringLiteral("Значение %1 строки %2").arg(k).arg(r));
    return values;
}

// Runs a whole command and returns its wall time in ms, or -1 when it failed.
double timed(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QElapsedTimer timer;
    timer.start();
    const templates::ProgramRun run = templates::runProgram(program, arguments, std::chrono::minutes(10), folder);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!run.succeeded()) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), qPrintable(templates::outputTail(run.output)));
        return -1;
    }
    return ms;
}

// How many files of folder begin as PDFs do.
int pdfsIn(const QString& folder)
{
    int count = 0;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-")
            ++count;
    }
    return count;
}

class Bench
{
public:
    explicit Bench(const QString& folder)
        : m_dir(folder)
    {
    }

    // A working folder with the client template "Договор" of 20 fields on the page template.
    void makeWorkspace(const QString& workspace) const
    {
        QDir().mkpath(workspace);
        const QString templates = workspace + QStringLiteral("/шаблоны");
        QDir().mkpath(templates::standardPackage(templates));
        const QString documents = workspace + QStringLiteral("/документы");
        QDir().mkpath(documents);
        {
            store::TemplateStore store(workspace + QLatin1Char('/') + store::defaultDatabaseName());
            const qint64 id = store.add_template(kTemplate, QString());
            const qint64 category = store.add_category(id, QStringLiteral("Поля"));
            for (int k = 1; k <= bench::kPage.anchors; ++k)
                store.add_field(category, QString::number(k));
        }
        bench::writeTemplate(bench::kPage, false, templates::templateDocumentPath(templates, store::clientKind(), kTemplate));
        templates::writeSettingLine(workspace + QLatin1Char('/') + templates::templateFolderSettingFile(), templates);
        templates::writeSettingLine(workspace + QLatin1Char('/') + templates::documentFolderSettingFile(), documents);
    }

    QString path(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
    QString workspace() const { return path(QStringLiteral("workspace")); }
    QString templateFile() const
    {
        return templates::templateDocumentPath(workspace() + QStringLiteral("/шаблоны"), store::clientKind(), kTemplate);
    }

private:
    QString m_dir;
};

// --- print ---

// One "Сохранить и печать" in this process: the document filled and saved, then printed.
double printOnce(const QString& workspace, int n)
{
    QElapsedTimer timer;
    timer.start();
    const QString document =
        templates::produceDocument(workspace + QStringLiteral("/шаблоны"), workspace + QStringLiteral("/документы"),
                                   kTemplate, QStringLiteral("Договор %1").arg(n), rowValues(bench::kPage.anchors, n));
    templates::printDocument(document, {kPrinter, 1, QString(), QString()});
    return double(timer.nsecsElapsed()) / 1e6;
}

void benchPrint(const Bench& bench, int rounds)
{
    const QString cups = bench.path(QStringLiteral("cups"));
    const QString server = QStringLiteral(VORMID_SOURCE_DIR "/tests/util/cups-server");
    if (timed(server, {QStringLiteral("start"), cups}) < 0)
        return;
    qputenv("CUPS_SERVER", QFile::encodeName(cups + QStringLiteral("/cups.sock")));
    const QString self = QCoreApplication::applicationFilePath();
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    const QString soffice = templates::requireLibreOffice();
    const QString scripted = bench.path(QStringLiteral("scripted"));
    QDir().mkpath(scripted);

    // The child's kept profile made before the first round.
    QProcess warmup;
    warmup.start(self, {QStringLiteral("--print-once"), QStringLiteral("cold"), bench.workspace(), QStringLiteral("0")});
    warmup.waitForFinished(-1);

    std::map<QString, std::vector<double>> ms;
    double first = -1;
    try {
        const templates::WarmOffice office;
        first = printOnce(bench.workspace(), 0);
        for (int round = 1; round <= rounds; ++round) {
            ms["kept"].push_back(printOnce(bench.workspace(), round));
            // In processes of their own, which time themselves: no kept LibreOffice there.
            for (const char* mode : {"cold", "fresh"}) {
                QProcess child;
                child.start(self, {QStringLiteral("--print-once"), QString::fromLatin1(mode), bench.workspace(),
                                   QString::number(round)});
                child.waitForFinished(-1);
                bool ok = false;
                const double value = child.readAllStandardOutput().trimmed().toDouble(&ok);
                if (ok)
                    ms[mode].push_back(value);
                else
                    std::fprintf(stderr, "%s print: %s\n", mode, child.readAllStandardError().constData());
            }
            const QString docx = scripted + QStringLiteral("/Договор %1.docx").arg(round);
            QElapsedTimer timer;
            timer.start();
            if (timed(QStringLiteral(VORMID_CLI_PATH), QStringList{QStringLiteral("fill"), bench.templateFile(), docx}
                                                              + rowValues(bench::kPage.anchors, round))
                    >= 0
                && timed(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                   QStringLiteral("--outdir"), scripted, docx})
                       >= 0
                && timed(lp, {QStringLiteral("-d"), kPrinter, QStringLiteral("--"),
                              scripted + QStringLiteral("/Договор %1.pdf").arg(round)})
                       >= 0)
                ms["script"].push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "print: %s\n", e.what());
    }
    timed(server, {QStringLiteral("stop"), cups});

    std::printf("\n### Save and print a page, to the job in the queue (%d rounds)\n\n"
                "| Contender | Wall: median (min–max) | Median against the kept LibreOffice |\n|---|---|---|\n",
                rounds);
    const double kept = median(ms["kept"]);
    const auto row = [&](const char* name, const char* key) {
        std::printf("| %s | %s | %.1fx |\n", name, qPrintable(figures(ms[key])), kept > 0 ? median(ms[key]) / kept : 0.0);
    };
    row("windows, second and later print (kept LibreOffice)", "kept");
    std::printf("| windows, first print (starts the kept LibreOffice) | %.0f ms | |\n", first);
    row("a LibreOffice of its own on a kept profile (vormid-cli fill X.pdf)", "cold");
    row("a LibreOffice of its own on a new profile (before)", "fresh");
    row("script: vormid-cli fill, soffice --convert-to pdf, lp", "script");
    std::fflush(stdout);
}

// --- batch ---

void benchBatch(const Bench& bench, int rounds, int rows, const QString& before)
{
    const QString cli = QStringLiteral(VORMID_CLI_PATH);
    const QString soffice = templates::requireLibreOffice();
    // The table of rows rows.
    QStringList columns;
    for (int k = 1; k <= bench::kPage.anchors; ++k)
        columns.append(templates::fieldColumn(QStringLiteral("Поля"), QString::number(k)));
    QList<QStringList> table{templates::tableHeader(columns)};
    for (int r = 1; r <= rows; ++r)
        table.append(QStringList{QStringLiteral("Документ %1").arg(r)} + rowValues(bench::kPage.anchors, r));
    const QString csv = bench.path(QStringLiteral("table.csv"));
    tables::writeTableFile(csv, table);
    const QString produced = bench.workspace() + QStringLiteral("/документы/") + kTemplate;

    // A LibreOffice profile as a desktop user's LibreOffice leaves it: one of ours, its version
    // recorded, copied.
    const QString desktopProfile = bench.path(QStringLiteral("desktop-profile"));
    {
        const std::unique_ptr<templates::OfficeProfile> ours = templates::OfficeProfile::take();
        ours->prepare(soffice, std::chrono::steady_clock::now() + std::chrono::minutes(2));
        timed(QStringLiteral("cp"), {QStringLiteral("-a"), ours->folder() + QStringLiteral("/profile"), desktopProfile});
    }
    const QString desktopUser = QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(desktopProfile).toString();

    const auto script = [&](const QString& folder, const QStringList& profile, bool oneCallEach) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QElapsedTimer timer;
        timer.start();
        QStringList documents;
        for (int r = 1; r <= rows; ++r) {
            documents.append(folder + QStringLiteral("/Документ %1.docx").arg(r));
            if (timed(cli, QStringList{QStringLiteral("fill"), bench.templateFile(), documents.last()}
                               + rowValues(bench::kPage.anchors, r))
                < 0)
                return -1.0;
        }
        const QStringList convert = profile + QStringList{QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                          QStringLiteral("pdf"), QStringLiteral("--outdir"), folder};
        if (oneCallEach) {
            for (const QString& document : documents) {
                if (timed(soffice, convert + QStringList{document}) < 0)
                    return -1.0;
            }
        } else if (timed(soffice, convert + documents) < 0) {
            return -1.0;
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        return pdfsIn(folder) == rows ? ms : -1.0;
    };
    const auto batch = [&](const QString& program) {
        QDir(produced).removeRecursively();
        const double ms = timed(program, {QStringLiteral("--workdir"), bench.workspace(), QStringLiteral("batch"),
                                          QStringLiteral("--overwrite"), QStringLiteral("--pdf"), kTemplate, csv},
                                bench.workspace());
        return pdfsIn(produced) == rows ? ms : -1.0;
    };

    std::map<QString, std::vector<double>> ms;
    std::map<QString, std::vector<double>> ratios;
    for (int round = 1; round <= rounds; ++round) {
        const double ours = batch(cli);
        ms["batch"].push_back(ours);
        if (!before.isEmpty())
            ms["before"].push_back(batch(before));
        ms["headless"].push_back(script(bench.path(QStringLiteral("script")), {}, false));
        ms["desktop"].push_back(script(bench.path(QStringLiteral("script")), {desktopUser}, false));
        if (round == 1)
            ms["each"].push_back(script(bench.path(QStringLiteral("script")), {}, true));
        for (const char* key : {"before", "headless", "desktop", "each"}) {
            if (ms[key].size() == std::size_t(round) || (std::string(key) == "each" && round == 1))
                ratios[key].push_back(ms[key].back() / ours);
        }
        std::fprintf(stderr, "batch round %d: %.0f ms\n", round, ours);
    }

    std::printf("\n### batch --pdf of %d rows of the page, whole processes (%d rounds)\n\n"
                "| Contender | Wall: median (min–max) | Contender / batch --pdf (median of the rounds) |\n|---|---|---|\n",
                rows, rounds);
    const auto row = [&](const char* name, const char* key) {
        if (!ms[key].empty())
            std::printf("| %s | %s | %s |\n", name, qPrintable(figures(ms[key])),
                        ratios[key].empty() ? "" : qPrintable(QStringLiteral("%1x").arg(median(ratios[key]), 0, 'f', 2)));
    };
    row("vormid-cli batch --pdf", "batch");
    row("vormid-cli batch --pdf before (--before)", "before");
    row("script: fill per row, one soffice call, profile of headless runs", "headless");
    row("script: fill per row, one soffice call, profile of a desktop LibreOffice", "desktop");
    row("script: fill per row, one soffice call per document (first round)", "each");
    std::fflush(stdout);
}

// --- handover against UNO ---

void benchHandover(const Bench& bench, int rounds)
{
    const QString soffice = templates::requireLibreOffice();
    const std::unique_ptr<templates::OfficeProfile> profile = templates::OfficeProfile::take();
    profile->prepare(soffice, std::chrono::steady_clock::now() + std::chrono::minutes(2));
    const QString held = profile->folder() + QStringLiteral("/held.txt");
    QFile(held).open(QIODevice::WriteOnly);
    const QString ready = profile->folder() + QStringLiteral("/.~lock.held.txt#");
    const QString pipe = QStringLiteral("vormid-bench-%1").arg(::getpid());
    const QString out = bench.path(QStringLiteral("handover"));
    QDir().mkpath(out);
    std::vector<QString> documents;
    for (int r = 0; r <= rounds; ++r) {
        documents.push_back(bench.path(QStringLiteral("handover-%1.docx").arg(r)));
        timed(QStringLiteral(VORMID_CLI_PATH), QStringList{QStringLiteral("fill"), bench.templateFile(), documents.back()}
                                                   + rowValues(bench::kPage.anchors, r));
    }

    // A LibreOffice that listens for UNO and hands-over both, with a document open so that it
    // stays after each conversion.
    const auto startOffice = [&](QProcess& office) {
        QFile::remove(ready);
        office.setChildProcessModifier([] { ::setsid(); });
        office.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        office.start(soffice, {profile->userInstallation(), QStringLiteral("--headless"), QStringLiteral("--norestore"),
                               QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe), held});
        while (!QFileInfo::exists(ready) && timer.elapsed() < 60000)
            QThread::msleep(10);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const QStringList handover{profile->userInstallation(), QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                               QStringLiteral("pdf"), QStringLiteral("--outdir"), out};
    QProcess office;
    const double started = startOffice(office);
    QThread::msleep(500); // the UNO acceptor comes up after the document

    QProcess uno;
    // Its own first line names Debian's Python, which python3-uno serves.
    const QString client = QStringLiteral(VORMID_SOURCE_DIR "/bench/office_uno.py");
    uno.start(client, {pipe, out});
    while (!uno.canReadLine() && uno.waitForReadyRead(30000)) {
    }
    const bool unoReady = uno.readLine().trimmed() == "ready";
    if (!unoReady)
        std::fprintf(stderr, "UNO contender: %s (python3-uno installed?)\n", uno.readAllStandardError().constData());
    std::vector<double> handed;
    std::vector<double> unoInside;
    std::vector<double> unoRound;
    timed(soffice, handover + QStringList{documents[0]}); // the first loads the filters
    for (int r = 1; r <= rounds; ++r) {
        handed.push_back(timed(soffice, handover + QStringList{documents[std::size_t(r)]}));
        if (!unoReady)
            continue;
        QElapsedTimer timer;
        timer.start();
        uno.write(QFile::encodeName(documents[std::size_t(r)]) + '\n');
        while (!uno.canReadLine() && uno.waitForReadyRead(60000)) {
        }
        unoRound.push_back(double(timer.nsecsElapsed()) / 1e6);
        unoInside.push_back(uno.readLine().trimmed().toDouble());
    }
    uno.closeWriteChannel();
    uno.waitForFinished(10000);

    // Hung: neither the handing soffice nor a UNO client gets an answer; each is killed at its
    // limit, then the LibreOffice with its group.
    const auto group = pid_t(office.processId());
    ::kill(-group, SIGSTOP);
    QElapsedTimer hang;
    hang.start();
    const templates::ProgramRun handedHung = templates::runProgram(soffice, handover + QStringList{documents[1]},
                                                                   std::chrono::seconds(3));
    const double handedHungMs = double(hang.restart());
    const templates::ProgramRun unoHung = templates::runProgram(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("echo \"$1\" | \"$2\" \"$3\" \"$4\""), QStringLiteral("sh"), documents[1],
         client, pipe, out},
        std::chrono::seconds(3));
    const double unoHungMs = double(hang.restart());
    ::kill(-group, SIGKILL);
    office.waitForFinished();
    QProcess again;
    const double restarted = startOffice(again);
    const double afterRestart = timed(soffice, handover + QStringList{documents[2]});
    ::kill(-pid_t(again.processId()), SIGKILL);
    again.waitForFinished();

    const auto outcome = [](const templates::ProgramRun& run) {
        return run.outcome == templates::ProgramRun::Outcome::TimedOut ? "no answer, killed at the 3 s limit"
                                                                        : "ended by itself";
    };
    std::printf("\n### A conversion handed to a running LibreOffice (a page, %d rounds)\n\n"
                "| Way | Wall: median (min–max) |\n|---|---|\n"
                "| second soffice on its profile, whole process | %s |\n"
                "| UNO, connection kept open, from our side | %s |\n"
                "| UNO, inside the client (load, store, close) | %s |\n\n"
                "The LibreOffice was ready %.0f ms after its start. Stopped (SIGSTOP): the second soffice: %s after "
                "%.0f ms; a UNO client: %s after %.0f ms. Killed and started again: ready after %.0f ms, the next "
                "handed conversion %.0f ms.\n",
                rounds, qPrintable(figures(handed)), qPrintable(figures(unoRound)), qPrintable(figures(unoInside)),
                started, outcome(handedHung), handedHungMs, outcome(unoHung), unoHungMs, restarted, afterRestart);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // A child of the print bench: one print, timed, with a LibreOffice of its own.
    if (args.size() == 4 && args.at(0) == QLatin1String("--print-once")) {
        if (args.at(1) == QLatin1String("fresh"))
            qputenv("XDG_CACHE_HOME", "/dev/null/no cache"); // no kept profile: a new one each time
        try {
            std::printf("%.1f\n", printOnce(args.at(2), args.at(3).toInt() + 1000));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    int rounds = 5;
    int rows = 40;
    QString before;
    QStringList parts;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size())
            rows = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--before") && i + 1 < args.size())
            before = args.at(++i);
        else
            parts.append(args.at(i));
    }
    if (parts.isEmpty())
        parts = {QStringLiteral("print"), QStringLiteral("batch"), QStringLiteral("handover")};

    QTemporaryDir dir;
    // The user's LibreOffice profile (~/.config/libreoffice) and our kept ones go here.
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    const Bench bench(dir.path());
    bench.makeWorkspace(bench.workspace());
    try {
        // Every contender's profile made before the first round.
        const QString warmup = dir.filePath(QStringLiteral("warmup.docx"));
        timed(QStringLiteral(VORMID_CLI_PATH), {QStringLiteral("fill"), bench.templateFile(), warmup});
        templates::convertToPdf(warmup);
        timed(templates::requireLibreOffice(), {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), warmup});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (parts.contains(QStringLiteral("print")))
        benchPrint(bench, rounds);
    if (parts.contains(QStringLiteral("batch")))
        benchBatch(bench, rounds, rows, before);
    if (parts.contains(QStringLiteral("handover")))
        benchHandover(bench, rounds);
    return 0;
}
