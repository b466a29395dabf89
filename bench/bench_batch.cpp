// Many documents from a table: the batch operation (template read once, rows filled in
// parallel) against docxtemplater making the same documents in one warm Node process, and
// against one `vormid-cli fill` process per document; and the batch's peak memory for a
// tenth of the rows and for all of them.
//
//   bench_batch [ROWS_PAGE [ROWS_LARGE]]      (defaults 1000 and 100)
//   bench_batch --run TEMPLATE.docx ANCHORS ROWS OUTDIR: one batch, prints
//                                "ms peak-kB kB-before-the-first-document cpu-ms"
//   bench_batch --templates DIR: writes the two templates (and their docxtemplater twins) into
//                                DIR, for profiling one batch with --run
//   bench_batch --journal [ROWS]: the page batch (default 1,000 rows) without and with the
//                                register of documents, runs taken in turn in fresh processes,
//                                and what recording the rows adds
//   bench_batch --run-journal TEMPLATE.docx ANCHORS ROWS OUTDIR: one batch recorded in the
//                                register of OUTDIR/Vormid_DB.mdb
//   bench_batch --whole ROWS [ROUNDS [CLI RUNNER]]: the page's batch in process (--run)
//                                against the whole `vormid-cli batch` process on the same page
//                                and rows, in turns; also an older vormid-cli and bench_batch

#include "BenchDocuments.h"
#include "Median.h"
#include "ResidentMemory.h"
#include "store/TemplateStore.h"
#include "tables/Table.h"
#include "templates/DocumentBatch.h"
#include "templates/PathRules.h"
#include "templates/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace vormid;
using bench::residentKb;

namespace {

using bench::kLarge;
using bench::kPage;
using bench::Shape;
using bench::writeTemplate;

// The CPU time so far of this process (all its threads, who = RUSAGE_SELF) or of its reaped
// children (RUSAGE_CHILDREN), in ms.
double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One batch of rows documents into outdir; returns the wall time in milliseconds, and in
// loadedKb the resident memory once the table and the plan are in memory, before the first
// document.
double runBatch(const QString& templatePath, int anchors, int rows, const QString& outdir, long& loadedKb, double& cpu,
                bool journal = false)
{
    const QFileInfo file(templatePath);
    QStringList columns;
    tables::Table table;
    QStringList header{templates::documentColumn()};
    for (int k = 1; k <= anchors; ++k) {
        columns.append(templates::fieldColumn(QStringLiteral("Поля"), QString::number(k)));
        header.append(columns.last());
    }
    table.rows.append({1, header});
    for (int r = 1; r <= rows; ++r) {
        QStringList cells{QStringLiteral("Документ %1").arg(r)};
        for (int k = 1; k <= anchors; ++k)
            cells.append(QStringLiteral("Значение %1 строки %2").arg(k).arg(r));
        table.rows.append({r + 1, cells});
    }
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    const templates::BatchPlan plan =
        templates::planBatch(file.path(), outdir, file.completeBaseName(), columns, table, true);
    if (!plan.problems.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(plan.problems.join(QLatin1Char('\n'))));
        return -1;
    }
    loadedKb = residentKb();
    templates::BatchOptions options;
    if (journal) {
        // The register of a catalogue that holds the template, made beside the documents.
        templates::TemplateFields templ{1, file.completeBaseName(), store::clientKind(), {}};
        for (int k = 1; k <= anchors; ++k)
            templ.fields.append({QStringLiteral("Поля"), QString::number(k), QStringLiteral("Текст")});
        QDir().mkpath(outdir);
        options.journal = templates::BatchJournal{
            store::StoreLocation::file(QDir(outdir).filePath(store::defaultDatabaseName())), templ, {}};
    }
    const templates::BatchResult result = templates::runBatch(plan, options);
    if (result.written != rows)
        return -1;
    cpu = cpuMs(RUSAGE_SELF) - cpuBefore;
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Measured
{
    double ms = -1;
    long peakKb = 0;
    long loadedKb = 0; // with the table and the plan loaded, before the first document
    double cpuMs = -1;
};

// The batch in a fresh process of this program, so that its peak memory is its own.
Measured measureBatch(const QString& templatePath, int anchors, int rows, const QString& outdir, bool journal = false)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
                  {journal ? QStringLiteral("--run-journal") : QStringLiteral("--run"), templatePath,
                   QString::number(anchors), QString::number(rows), outdir});
    process.waitForFinished(-1);
    Measured measured;
    const QStringList words = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char(' '));
    if (words.size() == 4) {
        measured.ms = words.at(0).toDouble();
        measured.peakKb = words.at(1).toLong();
        measured.loadedKb = words.at(2).toLong();
        measured.cpuMs = words.at(3).toDouble();
    }
    return measured;
}

// docxtemplater: the same rows in one warm Node process (bench/docxtemplater/batch.js).
double measureDocxtemplater(const QString& tagsPath, int anchors, int rows, const QString& outdir)
{
    QProcess process;
    process.start(QStringLiteral("node"), {QStringLiteral(VORMID_DOCXTEMPLATER_DIR "/batch.js"), tagsPath,
                                           QString::number(anchors), QString::number(rows), outdir});
    process.waitForFinished(-1);
    bool ok = false;
    const double ms = QString::fromUtf8(process.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (!ok)
        std::fprintf(stderr, "docxtemplater: %s\n", process.readAllStandardError().constData());
    return ok ? ms : -1;
}

// One `vormid-cli fill` process per document.
double measureSeparateFills(const QString& templatePath, int anchors, int rows, const QString& outdir)
{
    QDir().mkpath(outdir);
    QElapsedTimer timer;
    timer.start();
    for (int r = 1; r <= rows; ++r) {
        QStringList args{QStringLiteral("fill"), templatePath, outdir + QStringLiteral("/Документ %1.docx").arg(r)};
        for (int k = 1; k <= anchors; ++k)
            args.append(QStringLiteral("Значение %1 строки %2").arg(k).arg(r));
        QProcess process;
        process.start(QStringLiteral(VORMID_CLI_PATH), args);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// A working folder whose catalogue holds the page as the client template "Страница", its
// fields "Поля: 1" ... in anchor order, and a table of rows for it as the batch reads them.
void writeWorkplace(const QString& dir, const Shape& shape, int rows)
{
    const QString templateFolder = dir + QStringLiteral("/шаблоны");
    const QString documentFolder = dir + QStringLiteral("/документы");
    QDir().mkpath(templateFolder);
    QDir().mkpath(documentFolder);
    templates::writeSettingLine(dir + QLatin1Char('/') + templates::templateFolderSettingFile(), templateFolder);
    templates::writeSettingLine(dir + QLatin1Char('/') + templates::documentFolderSettingFile(), documentFolder);
    writeTemplate(shape, false, templateFolder + QStringLiteral("/Страница.docx"));
    {
        store::TemplateStore store(dir + QLatin1Char('/') + store::defaultDatabaseName());
        const qint64 key = store.add_template(QStringLiteral("Страница"), QString());
        const qint64 category = store.add_category(key, QStringLiteral("Поля"));
        for (int k = 1; k <= shape.anchors; ++k)
            store.add_field(category, QString::number(k));
    }
    QStringList lines{QStringLiteral("Документ")};
    for (int k = 1; k <= shape.anchors; ++k)
        lines.last() += QStringLiteral(";Поля: %1").arg(k);
    for (int r = 1; r <= rows; ++r) {
        QString line = QStringLiteral("Документ %1").arg(r);
        for (int k = 1; k <= shape.anchors; ++k)
            line += QStringLiteral(";Значение %1 строки %2").arg(k).arg(r);
        lines.append(line);
    }
    QFile table(dir + QStringLiteral("/таблица.csv"));
    if (!table.open(QIODevice::WriteOnly) || table.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0)
        std::fprintf(stderr, "bench_batch: the table could not be written\n");
}


// The page's batch of rows documents, in turns: in a fresh process of a bench_batch (the batch
// alone) and as `vormid-cli batch` (start-up, the catalogue, the table, the batch, exit),
// each into an empty folder; prints the medians of the rounds. With before, the same for an
// older vormid-cli and bench_batch, in the same turns.
struct Contender
{
    QString label;
    QString cli;
    QString runner; // a bench_batch, for --run
    std::vector<double> inWall, inCpu, wholeWall, wholeCpu, ratios;
};

int compareWholeProcess(int rows, int rounds, const QStringList& before)
{
    QTemporaryDir dir;
    writeWorkplace(dir.path(), kPage, rows);
    const QString templatePath = dir.filePath(QStringLiteral("шаблоны/Страница.docx"));
    const QString produced = dir.filePath(QStringLiteral("документы/Страница"));
    std::vector<Contender> contenders{
        {QStringLiteral("now"), QStringLiteral(VORMID_CLI_PATH), QCoreApplication::applicationFilePath(), {}, {}, {}, {}, {}}};
    if (before.size() == 2)
        contenders.push_back({QStringLiteral("before"), before.at(0), before.at(1), {}, {}, {}, {}, {}});
    for (int round = 0; round < rounds; ++round) {
        for (Contender& c : contenders) {
            QDir(produced).removeRecursively();
            double childrenBefore = cpuMs(RUSAGE_CHILDREN);
            QProcess in;
            in.start(c.runner, {QStringLiteral("--run"), templatePath, QString::number(kPage.anchors), QString::number(rows), produced});
            in.waitForFinished(-1);
            const QStringList words = QString::fromUtf8(in.readAllStandardOutput()).split(QLatin1Char(' '));
            // An older bench_batch does not print the batch's CPU time: then its process's.
            const double inCpu = words.size() >= 4 ? words.at(3).toDouble() : cpuMs(RUSAGE_CHILDREN) - childrenBefore;
            QDir(produced).removeRecursively();
            childrenBefore = cpuMs(RUSAGE_CHILDREN);
            QElapsedTimer timer;
            timer.start();
            QProcess whole;
            whole.start(c.cli, {QStringLiteral("--workdir"), dir.path(), QStringLiteral("batch"), QStringLiteral("Страница"),
                                dir.filePath(QStringLiteral("таблица.csv"))});
            if (!whole.waitForFinished(-1) || whole.exitCode() != 0 || in.exitCode() != 0 || words.size() < 3) {
                std::fprintf(stderr, "bench_batch: a batch failed: %s\n", whole.readAllStandardError().constData());
                return 1;
            }
            const double wall = double(timer.nsecsElapsed()) / 1e6;
            c.inWall.push_back(words.at(0).toDouble());
            c.inCpu.push_back(inCpu);
            c.wholeWall.push_back(wall);
            c.wholeCpu.push_back(cpuMs(RUSAGE_CHILDREN) - childrenBefore);
            c.ratios.push_back(wall / words.at(0).toDouble());
        }
    }
    std::printf("| %d documents | in process: wall | CPU | vormid-cli batch: wall | CPU | whole / in process (wall) |\n"
                "|---|---|---|---|---|---|\n", rows);
    for (const Contender& c : contenders)
        std::printf("| %s | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.2f |\n", qPrintable(c.label), median(c.inWall),
                    median(c.inCpu), median(c.wholeWall), median(c.wholeCpu), median(c.ratios));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && (args.at(0) == QLatin1String("--run") || args.at(0) == QLatin1String("--run-journal"))) {
        long loadedKb = 0;
        double cpu = 0;
        const double ms = runBatch(args.at(1), args.at(2).toInt(), args.at(3).toInt(), args.at(4), loadedKb, cpu,
                                   args.at(0) == QLatin1String("--run-journal"));
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%.1f %ld %ld %.1f\n", ms, usage.ru_maxrss, loadedKb, cpu);
        return ms < 0;
    }
    if (args.size() >= 2 && args.at(0) == QLatin1String("--whole"))
        return compareWholeProcess(args.at(1).toInt(), args.value(2, QStringLiteral("5")).toInt(), args.mid(3, 2));
    if (args.size() == 2 && args.at(0) == QLatin1String("--templates")) {
        for (const Shape& shape : {kPage, kLarge}) {
            const QString base = args.at(1) + QLatin1Char('/') + QString::fromUtf8(shape.name);
            writeTemplate(shape, false, base + QStringLiteral(".docx"));
            writeTemplate(shape, true, base + QStringLiteral("-tags.docx"));
        }
        return 0;
    }
    if (!args.isEmpty() && args.at(0) == QLatin1String("--journal")) {
        const int rows = args.value(1, QStringLiteral("1000")).toInt();
        QTemporaryDir dir;
        const QString templatePath = dir.filePath(QStringLiteral("page.docx"));
        writeTemplate(kPage, false, templatePath);
        std::vector<double> without;
        std::vector<double> with;
        // In turn, each run into a folder of its own (a fresh register for each).
        for (int i = 0; i < 7; ++i) {
            without.push_back(measureBatch(templatePath, kPage.anchors, rows, dir.filePath(QStringLiteral("a%1").arg(i))).ms);
            with.push_back(measureBatch(templatePath, kPage.anchors, rows, dir.filePath(QStringLiteral("b%1").arg(i)), true).ms);
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double a = median(without);
        const double b = median(with);
        std::printf("page, %d documents: batch %.0f ms, with the register %.0f ms (median of 7 each): +%.1f %%\n", rows, a,
                    b, (b - a) / a * 100);
        return 0;
    }
    const int pageRows = args.value(0, QStringLiteral("1000")).toInt();
    const int largeRows = args.value(1, QStringLiteral("100")).toInt();

    QTemporaryDir dir;
    std::printf("| Template | Documents | batch | docxtemplater (warm) | speed-up | separate `fill` runs | "
                "batch peak RSS (a tenth / all rows) | of it the batch's own (peak less table and plan) |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const auto& [shape, rows] : {std::pair{kPage, pageRows}, std::pair{kLarge, largeRows}}) {
        const QString anchorsPath = dir.filePath(QString::fromUtf8(shape.name) + QStringLiteral(".docx"));
        const QString tagsPath = dir.filePath(QString::fromUtf8(shape.name) + QStringLiteral("-tags.docx"));
        writeTemplate(shape, false, anchorsPath);
        writeTemplate(shape, true, tagsPath);
        const Measured tenth = measureBatch(anchorsPath, shape.anchors, std::max(1, rows / 10), dir.filePath("tenth"));
        const Measured all = measureBatch(anchorsPath, shape.anchors, rows, dir.filePath("batch"));
        const double peer = measureDocxtemplater(tagsPath, shape.anchors, rows, dir.filePath("docxtemplater"));
        const double separate = shape.paragraphs < 100
                                    ? measureSeparateFills(anchorsPath, shape.anchors, rows, dir.filePath("fill"))
                                    : -1;
        std::printf("| %s | %d | %.0f ms | %.0f ms | %.1fx | %s | %.1f / %.1f MB | %.1f / %.1f MB |\n", shape.name, rows,
                    all.ms, peer, all.ms > 0 ? peer / all.ms : 0.0,
                    separate > 0 ? qPrintable(QStringLiteral("%1 ms").arg(separate, 0, 'f', 0)) : "—",
                    double(tenth.peakKb) / 1024, double(all.peakKb) / 1024,
                    double(tenth.peakKb - tenth.loadedKb) / 1024, double(all.peakKb - all.loadedKb) / 1024);
        std::fflush(stdout);
    }
    return 0;
}
