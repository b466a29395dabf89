// Documents converted by a real LibreOffice: into PDF, read back with pdftotext, and documents
// of other word processors (.doc, .odt, .rtf) into .docx as a template takes them in, their
// sources never changed; the profiles kept for LibreOffice in the cache folder; and what
// happens when LibreOffice is missing, fails or hangs.

#include "docx/DocxBuilder.h"
#include "templates/AnchorReport.h"
#include "templates/DocxConversion.h"
#include "templates/Messages.h"
#include "templates/OfficeProfile.h"
#include "templates/PdfConversion.h"
#include "templates/Printing.h"
#include "templates/TemplateSource.h"
#include "util/LibreOfficeText.h"
#include "util/PdfText.h"
#include "util/ScopedEnv.h"
#include "util/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace vormid;
using vormid::engine::DocxBuilder;
using vormid::test::ScopedEnv;

namespace {

// QVERIFY returns only from this helper, not from the test that called it, so a script that can't
// be written marks the test failed while the test runs on. The execute permission is what lets a
// search along PATH find the script as a program, and closing the file first puts the whole text
// on disk before anyone starts it.
void writeScript(const QString& path, const QByteArray& body)
{
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// A missing or unreadable file reads as empty, so a test that compares the result with expected
// bytes fails on it without a check of its own.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden entries are listed too, so a lock file whose name starts with a dot can't slip by.
// Sorting by name lets a test compare the result with a literal list. A folder that doesn't exist
// also gives an empty list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The line of a stand-in soffice that counts its conversions (not the starts that make a profile).
QByteArray countConversion(const QString& file)
{
    // The spaces around $* let --convert-to match as a whole word even as the first or last
    // argument. Appending with >> keeps the lines of earlier processes, so the number of lines is
    // the number of conversions started.
    return "case \" $* \" in *' --convert-to '*) echo start >> '" + QFile::encodeName(file) + "';; esac\n";
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
// folder with st_mode 040700 gives 0700. A path that can't be examined gives -1, which equals no
// real mode.
int modeOf(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

// Qt Test calls init() and cleanup() around each test and around each row of its data, so rows
// share no folder, cache or variable. The _data functions run before init() for their rows, so
// they must not use the members; they hold literal values only.
class tst_OfficeConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pdfBeside_data();
    void pdfBeside();
    void convertsSeveralWithOneProcess();
    void longListsTakeSeveralProcesses();
    void longListsGoSideBySide();
    void keepsItsProfile();
    void brokenProfileIsMadeAnew_data();
    void brokenProfileIsMadeAnew();
    void missingLibreOffice();
    void failingLibreOfficeWritesNothing_data();
    void failingLibreOfficeWritesNothing();
    void pageSelection_data();
    void pageSelection();
    void convertsOnTheWayIn_data();
    void convertsOnTheWayIn();
    void takesWordDocumentsAsTheyAre();
    void withoutLibreOfficeNoConversion();
    void docxBeside_data();
    void docxBeside();

private:
    // cleanup() leaves this folder alone: it is deleted when the next init() puts a new one in its
    // place, or with the test object.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_temp; // TMPDIR while a test runs: nothing may stay in it
    std::unique_ptr<ScopedEnv> m_tmpdir;
    std::unique_ptr<QTemporaryDir> m_cacheDir; // XDG_CACHE_HOME: the kept profiles are each test's own
    std::unique_ptr<ScopedEnv> m_cache;
};

void tst_OfficeConversion::init()
{
    // Both folders are made while TMPDIR still has its outside value. Made later, the cache folder
    // would lie inside m_temp and show up in the checks that nothing stays there.
    m_dir = std::make_unique<QTemporaryDir>();
    m_cacheDir = std::make_unique<QTemporaryDir>();
    m_temp = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_temp));
    // A program started by a test inherits this variable as well, so its temporary files land in
    // m_temp and are caught by the same check.
    m_tmpdir = std::make_unique<ScopedEnv>("TMPDIR", QFile::encodeName(m_temp));
    m_cache = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", QFile::encodeName(m_cacheDir->path()));
}

// The variables back as they were before the next test sets its own.
void tst_OfficeConversion::cleanup()
{
    // Dropping them here matters for the order: if init() assigned over a live ScopedEnv, the new
    // one would be built first and the old one, destroyed after it, would put the outside value
    // back over the new setting.
    m_cache.reset();
    m_tmpdir.reset();
}

void tst_OfficeConversion::pdfBeside_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("pdf");
    QTest::newRow(".docx") << "/d/Договор/Акт № 7.docx" << "/d/Договор/Акт № 7.pdf";
    // Only what follows the last dot counts as the extension, so the dot in "v1.2" stays; cutting
    // at the first dot would give "/d/v1.pdf".
    QTest::newRow("dots in the name") << "/d/v1.2 акт.docx" << "/d/v1.2 акт.pdf";
    QTest::newRow("no extension") << "/d/акт" << "/d/акт.pdf";
}

void tst_OfficeConversion::pdfBeside()
{
    QFETCH(QString, document);
    QFETCH(QString, pdf);
    QCOMPARE(templates::pdfBeside(document), pdf);
}

// Runs the real LibreOffice on two documents in one call and reads the PDFs back as text, so it
// checks both what was converted and how many processes it took.
void tst_OfficeConversion::convertsSeveralWithOneProcess()
{
    QString soffice;
    try {
        // Looked up before PATH gets the counting script in front, so that the exec below names
        // the real program and not the script itself. An exception is turned into a failure here
        // because one that leaves a test function ends the whole run.
        soffice = test::requireLibreOffice();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // A soffice in front of the real one counts the starts.
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString starts = m_dir->filePath(QStringLiteral("starts"));
    // exec puts LibreOffice in the shell's place under the same process id, so signals and the
    // exit code pass straight between it and the caller. The quoted "$@" hands on arguments with
    // spaces unbroken.
    writeScript(bin + QStringLiteral("/soffice"), countConversion(starts) + "exec '" + QFile::encodeName(soffice) + "' \"$@\"\n");
    // The folder goes in front of the old PATH rather than replacing it, since the real
    // LibreOffice and the tool that reads the PDFs may still need programs from there.
    const ScopedEnv path("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));

    // The same name in two folders; one has an older PDF, which is replaced.
    const QString first = m_dir->filePath(QStringLiteral("май/Акт № 1.docx"));
    // Equal file names are the hard case for one process: PDFs named after their sources in one
    // output folder would overwrite each other. The different texts checked below show that each
    // PDF went to its own document.
    const QString second = m_dir->filePath(QStringLiteral("июнь/Акт № 1.docx"));
    QVERIFY(QDir().mkpath(QFileInfo(first).path()));
    QVERIFY(QDir().mkpath(QFileInfo(second).path()));
    // The texts cover a body paragraph, a table cell and a page header, with Cyrillic letters, « »
    // quotes and an &, which has to be escaped in the XML of a .docx.
    DocxBuilder().paragraph("Исполнитель ООО «Ромашка» & Co").tableCell("Сумма: 1000 руб.").save(first.toStdString());
    DocxBuilder().paragraph("Заказчик ИП Ёлкин").header("Акт за июнь").save(second.toStdString());
    QFile stale(templates::pdfBeside(second));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // None of the text looked for below is in this old content, so finding that text proves that
    // the file was replaced.
    stale.write("%PDF-1.4 old");
    stale.close();

    try {
        templates::convertToPdf({{first, templates::pdfBeside(first)}, {second, templates::pdfBeside(second)}});
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }

    // Two documents, one line: a process for each document would leave "start\nstart\n".
    QCOMPARE(readAll(starts), QByteArray("start\n"));
    try {
        const QString firstText = test::pdfText(templates::pdfBeside(first));
        QVERIFY2(firstText.contains(QStringLiteral("Исполнитель ООО «Ромашка» & Co")), qPrintable(firstText));
        QVERIFY2(firstText.contains(QStringLiteral("Сумма: 1000 руб.")), qPrintable(firstText));
        const QString secondText = test::pdfText(templates::pdfBeside(second));
        QVERIFY2(secondText.contains(QStringLiteral("Заказчик ИП Ёлкин")), qPrintable(secondText));
        QVERIFY2(secondText.contains(QStringLiteral("Акт за июнь")), qPrintable(secondText));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // Nothing else beside the documents (no lock files), nothing left in the temporary folder.
    QCOMPARE(entries(QFileInfo(first).path()), (QStringList{"Акт № 1.docx", "Акт № 1.pdf"}));
    QCOMPARE(entries(QFileInfo(second).path()), (QStringList{"Акт № 1.docx", "Акт № 1.pdf"}));
    QCOMPARE(entries(m_temp), QStringList());
}

// A stand-in for soffice that "converts" each input by writing "%PDF-" and the input's
// text under the input's name in --outdir.
const QByteArray fakeConversion = "out=; previous=\n"
                                  "for a; do [ \"$previous\" = --outdir ] && out=$a; previous=$a; done\n"
                                  "for a; do case $a in *.docx) printf '%%PDF-%s' \"$(cat \"$a\")\" > "
                                  "\"$out/$(basename \"$a\" .docx).pdf\";; esac; done\n";

// count documents "документ K.docx" holding K in folder, each with the PDF beside it to make.
QList<templates::PdfTarget> numberedDocuments(const QString& folder, int count)
{
    // The list keeps the order of the numbers, so document K is at index K - 1, which the callers
    // rely on when they check each PDF.
    QList<templates::PdfTarget> targets;
    for (int k = 1; k <= count; ++k) {
        const QString document = QDir(folder).filePath(QStringLiteral("документ %1.docx").arg(k));
        QFile file(document);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // These are bare digits, not a real .docx, which is enough for fakeConversion: document 3
        // becomes "%PDF-3". A PDF that ended up beside the wrong document would therefore show the
        // wrong number.
        file.write(QByteArray::number(k));
        file.close();
        targets.append({document, templates::pdfBeside(document)});
    }
    return targets;
}

// Uses the fake soffice, so it checks only how a list is divided and where the results go, and
// needs no LibreOffice.
void tst_OfficeConversion::longListsTakeSeveralProcesses()
{
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString starts = m_dir->filePath(QStringLiteral("starts"));
    writeScript(bin + QStringLiteral("/soffice"), countConversion(starts) + fakeConversion);
    // The fake script needs cat and basename from the system folders. Its own folder comes first,
    // so an installed soffice in /usr/bin isn't reached.
    const ScopedEnv path("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    const QList<templates::PdfTarget> targets = numberedDocuments(m_dir->path(), 5);

    try {
        // The last argument limits how many documents one process gets: 5 documents at 2 each make
        // groups of 2, 2 and 1, hence the three starts expected below.
        templates::convertToPdf(targets, templates::pdfTimeLimit, 2);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }

    QCOMPARE(readAll(starts), QByteArray("start\nstart\nstart\n"));
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(readAll(targets.at(k - 1).pdf), "%PDF-" + QByteArray::number(k));
    QCOMPARE(entries(m_temp), QStringList());
}

// A list of a few dozen goes to processes that run at the same time, each on a kept profile of
// its own: the stand-in converts only once another one has started too.
void tst_OfficeConversion::longListsGoSideBySide()
{
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    const QString met = m_dir->filePath(QStringLiteral("met"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(met));
    const QString profiles = m_dir->filePath(QStringLiteral("profiles"));
    // Starts without --convert-to end at once with success. A conversion notes its first argument,
    // which names the profile, then makes a folder called after its process id and waits until
    // there are two. After 200 waits of 0.1 s, about 20 s, it gives up with exit code 1, so
    // conversions run strictly one after another would fail instead of hanging. The folders stay,
    // so a third process doesn't wait.
    writeScript(bin + QStringLiteral("/soffice"),
                "case \" $* \" in *' --convert-to '*) ;; *) exit 0;; esac\n"
                "echo \"$1\" >> '" + QFile::encodeName(profiles) + "'\n"
                "mkdir '" + QFile::encodeName(met) + "'/$$\n"
                "n=0; while [ $(ls '" + QFile::encodeName(met) + "' | wc -l) -lt 2 ]; do\n"
                "  n=$((n+1)); [ $n -gt 200 ] && exit 1; sleep 0.1\n"
                "done\n" + fakeConversion);
    const ScopedEnv path("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    const QList<templates::PdfTarget> targets = numberedDocuments(m_dir->path(), 24);

    try {
        // No limits are given here: the default division itself must send 24 documents to at least
        // two processes at a time.
        templates::convertToPdf(targets);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }

    for (int k = 1; k <= 24; ++k)
        QCOMPARE(readAll(targets.at(k - 1).pdf), "%PDF-" + QByteArray::number(k));
    QStringList used = QString::fromUtf8(readAll(profiles)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // removeDuplicates() returns how many entries it took out, so 0 means that no two conversions
    // were given the same profile. At least two entries are required first, as a single one could
    // never repeat.
    QVERIFY2(used.size() >= 2 && used.removeDuplicates() == 0, qPrintable(used.join(QLatin1Char('\n'))));
    for (const QString& profile : used)
        QVERIFY2(profile.contains(m_cacheDir->filePath(QStringLiteral("vormid/libreoffice/"))), qPrintable(profile));
    QCOMPARE(entries(m_temp), QStringList());
}

// The profile is made once in the cache folder, private, and used again by later conversions;
// the user's own LibreOffice profile is never made or touched.
void tst_OfficeConversion::keepsItsProfile()
{
    QVERIFY2(!test::LibreOfficeText::program().isEmpty(), "LibreOffice is missing: install libreoffice-writer-nogui "
                                                          "(scripts/install-deps does)");
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    // With HOME moved to an empty folder, a profile made in LibreOffice's usual place would appear
    // under .config there, where the end of the test looks for it, and the developer's real one
    // stays out of play.
    const ScopedEnv homeVariable("HOME", QFile::encodeName(home));
    // A folder others may enter where ours goes is made private.
    const QString vormid = m_cacheDir->filePath(QStringLiteral("vormid"));
    QVERIFY(QDir().mkpath(vormid));
    // These permissions are 0705. The check below expects 0700, so the conversion has to tighten a
    // folder that already exists and not only create new ones with the right mode.
    QVERIFY(QFile::setPermissions(vormid, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString first = m_dir->filePath(QStringLiteral("акт 1.docx"));
    const QString second = m_dir->filePath(QStringLiteral("акт 2.docx"));
    DocxBuilder().paragraph("Первый акт").save(first.toStdString());
    DocxBuilder().paragraph("Второй акт").save(second.toStdString());

    try {
        templates::convertToPdf(first);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    const QString profiles = templates::officeProfilesFolder();
    QCOMPARE(profiles, m_cacheDir->filePath(QStringLiteral("vormid/libreoffice")));
    // Covers the whole chain down to the numbered folder "1", which holds the first kept profile.
    for (const QString& folder : {vormid, profiles, profiles + QStringLiteral("/1")})
        QCOMPARE(modeOf(folder), 0700);
    const QString user = profiles + QStringLiteral("/1/profile/user");
    // LibreOffice writes its user settings to this file, so its presence shows that the program
    // really ran on this profile and not on another one.
    QVERIFY(QFileInfo::exists(user + QStringLiteral("/registrymodifications.xcu")));
    // A file LibreOffice knows nothing of: it is still there after the second conversion only if
    // the profile was kept and not made again.
    const QString marker = user + QStringLiteral("/marker");
    QFile mark(marker);
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.close();

    try {
        templates::convertToPdf(second);
        QVERIFY(test::pdfText(templates::pdfBeside(second)).contains(QStringLiteral("Второй акт")));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QVERIFY(QFileInfo::exists(marker));
    // The first conversion gave its profile back when it ended, so the second one takes number 1
    // again; a profile left taken would have led to a folder "2".
    QVERIFY(!QFileInfo::exists(profiles + QStringLiteral("/2")));
    // LibreOffice did not take its starts for its first after an upgrade: that costs a second.
    QVERIFY(!QFileInfo::exists(user + QStringLiteral("/GraphicsRenderTests.log")));
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.config/libreoffice")));
    QCOMPARE(entries(m_temp), QStringList());
}

void tst_OfficeConversion::brokenProfileIsMadeAnew_data()
{
    QTest::addColumn<QString>("left"); // what is left in the profile's place
    // LibreOffice cannot start on it: it ends at once with "User installation could not be
    // completed".
    QTest::newRow("a file for its settings folder") << QStringLiteral("file");
    // A program killed while it converted: its lock and LibreOffice's stay behind.
    QTest::newRow("locked by a program that died") << QStringLiteral("locks");
}

void tst_OfficeConversion::brokenProfileIsMadeAnew()
{
    QFETCH(QString, left);
    QVERIFY2(!test::LibreOfficeText::program().isEmpty(), "LibreOffice is missing: install libreoffice-writer-nogui "
                                                          "(scripts/install-deps does)");
    // The path follows XDG_CACHE_HOME, which init() has pointed at this row's own folder, so the
    // damage done below stays in the test.
    const QString profiles = templates::officeProfilesFolder();
    const QString profile = profiles + QStringLiteral("/1/profile");
    // Makes the numbered folder and its profile in advance, so the conversion meets something
    // already there instead of starting from nothing.
    QVERIFY(QDir().mkpath(profile));
    if (left == QLatin1String("file")) {
        QFile user(profile + QStringLiteral("/user"));
        QVERIFY(user.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope at the end of the branch, which
        // is before the conversion starts; the same holds for the two lock files.
        user.write("не папка");
    } else {
        QFile lock(profiles + QStringLiteral("/1.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Process id, program name and host, one to a line, as QLockFile begins its files. The id
        // is far above the largest that Linux gives out, so no running process can own it, and the
        // host must be this machine because a process id can only be checked where it was given.
        lock.write("999999999\nvormid\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        QFile office(profile + QStringLiteral("/.lock"));
        QVERIFY(office.open(QIODevice::WriteOnly));
        // LibreOffice marks a profile as in use with a file like this inside it, so there are two
        // locks to get past: this one and the one beside the numbered folder.
        office.write("[Lockdata]\nUser=vormid\nHost=" + QSysInfo::machineHostName().toUtf8()
                     + "\nStamp=x\nTime=1.1.2026\nIPCServer=false\n");
    }
    const QString document = m_dir->filePath(QStringLiteral("акт.docx"));
    DocxBuilder().paragraph("Акт сверки").save(document.toStdString());

    try {
        templates::convertToPdf(document);
        QVERIFY(test::pdfText(templates::pdfBeside(document)).contains(QStringLiteral("Акт сверки")));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // In the row with a file in this place, it shows that the file gave way to a real settings
    // folder.
    QVERIFY(QFileInfo(profile + QStringLiteral("/user")).isDir());
    // The damaged profile was put right where it was; avoiding it by moving on to number 2 would
    // leave it broken for good.
    QVERIFY(!QFileInfo::exists(profiles + QStringLiteral("/2")));
    QCOMPARE(entries(m_temp), QStringList());
}

void tst_OfficeConversion::missingLibreOffice()
{
    const QString document = m_dir->filePath(QStringLiteral("акт.docx"));
    DocxBuilder().paragraph("текст").save(document.toStdString());
    const QString empty = m_dir->filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    // PATH is replaced, not extended, by a folder with nothing in it, so an installed LibreOffice
    // isn't found along it.
    const ScopedEnv path("PATH", QFile::encodeName(empty));

    try {
        templates::convertToPdf(document);
        QFAIL("converted without LibreOffice");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), templates::noLibreOfficeMessage());
    }
    QVERIFY(templates::noLibreOfficeMessage().contains(QStringLiteral("libreoffice-writer")));
    // The full listing rules out a PDF, a partial file or a lock beside the document.
    QCOMPARE(entries(m_dir->path()), (QStringList{"empty", "tmp", "акт.docx"}));
}

// Each row is the body of a fake soffice, the time it is given and what the error must say. The
// long limit of 60000 ms in the last two rows makes sure that they end by their own exit and not
// by running out of time.
void tst_OfficeConversion::failingLibreOfficeWritesNothing_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail"); // LibreOffice's words, on the line for support
    // The launcher's child keeps running after the launcher is gone: the whole group must go.
    QTest::newRow("hangs") << QByteArray("sleep 300 &\necho $! > \"$PIDFILE\"\nwait\n") << 500
                           << QStringLiteral("не закончил преобразование в PDF за 0 с и был остановлен") << QString();
    // The line it writes for every document names only the temporary copy: it is left out.
    QTest::newRow("fails") << QByteArray("echo \"convert $PWD/documents/1.docx as a Writer document -> $PWD/converted/1.pdf "
                                         "using filter : writer_pdf_Export\"\n"
                                         "echo 'Error: source file could not be loaded' >&2\nexit 1\n")
                           << 60000 << QStringLiteral("LibreOffice не смог преобразовать в PDF: «")
                           << QStringLiteral("LibreOffice: Error: source file could not be loaded");
    // An exit code of 0 isn't taken as success by itself: without the PDF the conversion still
    // counts as failed.
    QTest::newRow("writes no PDF") << QByteArray("exit 0\n") << 60000 << QStringLiteral("не смог преобразовать")
                                   << QString();
}

void tst_OfficeConversion::failingLibreOfficeWritesNothing()
{
    QFETCH(QByteArray, script);
    QFETCH(int, limitMs);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    writeScript(bin + QStringLiteral("/soffice"), script);
    const QString pidFile = m_dir->filePath(QStringLiteral("pid"));
    const ScopedEnv path("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    const ScopedEnv pid("PIDFILE", QFile::encodeName(pidFile));
    const QString document = m_dir->filePath(QStringLiteral("акт.docx"));
    DocxBuilder().paragraph("текст").save(document.toStdString());

    try {
        templates::convertToPdf({{document, templates::pdfBeside(document)}}, std::chrono::milliseconds(limitMs));
        QFAIL("a failed conversion passed");
    } catch (const std::runtime_error& e) {
        const QString shown = QString::fromUtf8(e.what());
        QVERIFY2(shown.contains(message), e.what());
        // The message has two parts, checked apart: the words for the user must hold no English
        // phrase, while LibreOffice's own English output may stand only on the line for support,
        // which is empty when it said nothing useful.
        QVERIFY2(!test::hasEnglishPhrase(test::userWords(shown)), e.what());
        QCOMPARE(test::detailLine(shown), detail);
    }
    QVERIFY(!QFileInfo::exists(templates::pdfBeside(document)));
    QCOMPARE(entries(m_temp), QStringList());
    // Only the script that hangs writes this file; the other rows skip the check.
    if (QFileInfo::exists(pidFile)) {
        const pid_t child = pid_t(readAll(pidFile).trimmed().toInt());
        // Text that is no number would give 0, and kill() with 0 addresses the test's own process
        // group and succeeds, so the check below would be about the wrong processes.
        QVERIFY(child > 0);
        // Signal 0 delivers nothing and only asks whether the process exists. The check is
        // repeated for a while because a killed process keeps its id until its parent, or whoever
        // inherits it, has collected it.
        QTRY_VERIFY(::kill(child, 0) != 0);
    }
}

void tst_OfficeConversion::pageSelection_data()
{
    QTest::addColumn<QString>("pages");
    QTest::addColumn<bool>("valid");
    // An empty selection is valid and stands for the whole document.
    QTest::newRow("all") << "" << true;
    // A range may start and end on the same page, as 7-7 does.
    QTest::newRow("ranges and pages") << "1-3,5,7-7" << true;
    QTest::newRow("page 0") << "0-2" << false;
    QTest::newRow("open range") << "3-" << false;
    QTest::newRow("spaces") << "1, 2" << false;
    // A value with a dash in front would be read as an option on a command line, so it must be
    // turned down before it gets there.
    QTest::newRow("an option") << "-o" << false;
}

void tst_OfficeConversion::pageSelection()
{
    QFETCH(QString, pages);
    QFETCH(bool, valid);
    QCOMPARE(templates::isValidPageSelection(pages), valid);
}

void tst_OfficeConversion::convertsOnTheWayIn_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name"); // as the user has it
    QTest::newRow(".doc") << "договор.doc" << "Договор поставки.doc";
    QTest::newRow(".odt") << "договор.odt" << "Договор поставки.odt";
    QTest::newRow(".rtf") << "договор.rtf" << "Договор поставки.rtf";
    // Told by what it holds, not by its name.
    QTest::newRow("an .odt named .docx") << "договор.odt" << "Договор поставки.docx";
}

// Takes a copy of a fixture under the name a user might have given it, and follows the conversion
// from the constructor to its removal. The scan of the result must find anchors 1 and 2 once each,
// which shows that they came through the change of format.
void tst_OfficeConversion::convertsOnTheWayIn()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QVERIFY2(!test::LibreOfficeText::program().isEmpty(), "LibreOffice is missing: install libreoffice-writer-nogui "
                                                          "(scripts/install-deps does)");
    const QString source = m_dir->filePath(name);
    QVERIFY(test::copyTestData(fixture, source));
    const QByteArray original = readAll(source);
    // Declared outside the try block so that the path outlives the TemplateSource, whose end is
    // what the last checks are about.
    QString converted;
    try {
        const templates::TemplateSource taken(source);
        QVERIFY(taken.converted());
        converted = taken.document();
        QCOMPARE(QFileInfo(converted).suffix(), QStringLiteral("docx"));
        // The conversion must not appear in the user's folder, not even while it is in use.
        QVERIFY(QFileInfo(converted).path() != m_dir->path());
        QVERIFY2(taken.convertedMessage().contains(QStringLiteral("«%1»").arg(name)), qPrintable(taken.convertedMessage()));
        // The engine reads the conversion, anchors and all.
        QCOMPARE(templates::scanDocument(converted).counts(), (std::map<unsigned, std::size_t>{{1, 1}, {2, 1}}));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // The source as it was, nothing beside it; the conversion gone with the object.
    QCOMPARE(readAll(source), original);
    // Read after the try block has destroyed the TemplateSource: just the source and the temporary
    // folder made by init() remain.
    QCOMPARE(entries(m_dir->path()), (QStringList{"tmp", name}));
    QVERIFY(!QFileInfo::exists(converted));
    QCOMPARE(entries(m_temp), QStringList());
}

void tst_OfficeConversion::takesWordDocumentsAsTheyAre()
{
    const QString source = m_dir->filePath(QStringLiteral("акт.docx"));
    engine::DocxBuilder().paragraph("<q1>").save(source.toStdString());
    // Even with no LibreOffice to be found.
    const ScopedEnv path("PATH", QFile::encodeName(m_temp));
    // The constructor would have to start LibreOffice to convert, and PATH now leads only to an
    // empty folder, so getting through it shows that a real .docx needs no other program.
    const templates::TemplateSource taken(source);
    QVERIFY(!taken.converted());
    // The user's own path comes back, not that of a copy.
    QCOMPARE(taken.document(), source);
    // Looked at while the object still exists, so this shows that no temporary file was made at
    // all, not that one was removed in time.
    QCOMPARE(entries(m_temp), QStringList());
}

void tst_OfficeConversion::withoutLibreOfficeNoConversion()
{
    const QString source = m_dir->filePath(QStringLiteral("акт.odt"));
    QVERIFY(test::copyTestData(QStringLiteral("договор.odt"), source));
    const ScopedEnv path("PATH", QFile::encodeName(m_temp));
    try {
        // The conversion happens in the constructor, so the error comes from this line and there
        // is never an object without a usable document.
        const templates::TemplateSource taken(source);
        QFAIL("converted without LibreOffice");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), templates::noLibreOfficeForDocxMessage(source));
    }
    QVERIFY(templates::noLibreOfficeForDocxMessage(source).contains(QStringLiteral("libreoffice-writer")));
    // The .odt is still there under its name, with no .docx begun beside it.
    QCOMPARE(entries(m_dir->path()), (QStringList{"tmp", "акт.odt"}));
    QCOMPARE(entries(m_temp), QStringList());
}

void tst_OfficeConversion::docxBeside_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("docx");
    QTest::newRow(".odt") << "/d/Акт № 7.odt" << "/d/Акт № 7.docx";
    // A bare file name stays bare: no "./" or other folder is put in front of it.
    QTest::newRow("no folder") << "акт.doc" << "акт.docx";
    // The extension is replaced whatever its case, and again only the part after the last dot
    // goes.
    QTest::newRow("dots in the name") << "/d/v1.2 акт.RTF" << "/d/v1.2 акт.docx";
    QTest::newRow("no extension") << "/d/акт" << "/d/акт.docx";
}

void tst_OfficeConversion::docxBeside()
{
    QFETCH(QString, path);
    QFETCH(QString, docx);
    QCOMPARE(templates::docxBeside(path), docx);
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc file after it is
// included because the class with Q_OBJECT is declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(tst_OfficeConversion)
#include "tst_OfficeConversion.moc"
