// The LibreOffice the windows keep running, a real one: conversions are handed to it, it is
// started again when it dies or hangs (a hung one within the time limit), a LibreOffice of the
// user's is left alone, and it ends with the program, also on a termination signal.

#include "docx/DocxBuilder.h"
#include "templates/PdfConversion.h"
#include "templates/WarmOffice.h"
#include "util/PdfText.h"
#include "util/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace vormid;
using vormid::engine::DocxBuilder;
using vormid::test::ScopedEnv;

namespace {

// The processes whose arguments name a profile under folder: zombies have none.
QList<qint64> officeProcesses(const QString& folder)
{
    const QByteArray profile = "-env:UserInstallation=" + QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toUtf8();
    QList<qint64> found;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(proc.filePath(entry) + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            for (const QByteArray& argument : cmdline.readAll().split('\0')) {
                if (argument.startsWith(profile))
                    found.append(entry.toLongLong());
            }
        }
    }
    return found;
}

// Whether process is dead: gone, or a zombie waiting for its parent to reap it.
bool hasDied(qint64 process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state == "Z" || state == "X";
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_WarmOffice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void handsConversionsToOneOffice();
    void startsAnotherAfterItDies();
    void hungOfficeIsStoppedWithinTheLimit();
    void leavesTheUsersLibreOfficeAlone();
    void endsWithTheProgram_data();
    void endsWithTheProgram();

private:
    QString document(const QString& name, const char* text);
    QString convert(const QString& document, std::chrono::milliseconds limit = templates::pdfTimeLimit);
    QString profiles() const { return m_dir->filePath(QStringLiteral("cache/vormid/libreoffice")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnv> m_cache; // XDG_CACHE_HOME: the kept profile is each test's own
};

void tst_WarmOffice::init()
{
    try {
        test::requireLibreOffice();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    m_dir = std::make_unique<QTemporaryDir>();
    m_cache = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("cache"))));
}

void tst_WarmOffice::cleanup()
{
    m_cache.reset();
    QVERIFY2(officeProcesses(profiles()).isEmpty(), "a LibreOffice of the test is still running");
}

QString tst_WarmOffice::document(const QString& name, const char* text)
{
    const QString path = m_dir->filePath(name);
    DocxBuilder().paragraph(text).save(path.toStdString());
    return path;
}

// The PDF's text; empty when the conversion failed (the test fails then).
QString tst_WarmOffice::convert(const QString& document, std::chrono::milliseconds limit)
{
    try {
        templates::convertToPdf({{document, templates::pdfBeside(document)}}, limit);
        return test::pdfText(templates::pdfBeside(document));
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return {};
    }
}

void tst_WarmOffice::handsConversionsToOneOffice()
{
    const templates::WarmOffice office;
    QCOMPARE(templates::WarmOffice::runningGroup(), 0);
    QVERIFY(convert(document(QStringLiteral("акт 1.docx"), "Первый акт")).contains(QStringLiteral("Первый акт")));
    const qint64 group = templates::WarmOffice::runningGroup();
    QVERIFY(group > 0);
    QVERIFY(convert(document(QStringLiteral("акт 2.docx"), "Второй акт")).contains(QStringLiteral("Второй акт")));
    QCOMPARE(templates::WarmOffice::runningGroup(), group);
    // The kept LibreOffice converted both.
    QCOMPARE(readAll(profiles() + QStringLiteral("/1/instance.log")).count("\nconvert "), 2);

    // What it says of a document it cannot read reaches the detail line.
    const QString broken = m_dir->filePath(QStringLiteral("испорчен.docx"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 не документ");
    file.close();
    try {
        templates::convertToPdf(broken);
        QFAIL("a broken document converted");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(
                     QStringLiteral("\nПодробности: LibreOffice: Error: source file could not be loaded")),
                 e.what());
    }
    QCOMPARE(templates::WarmOffice::runningGroup(), group);
}

void tst_WarmOffice::startsAnotherAfterItDies()
{
    const templates::WarmOffice office;
    QVERIFY(!convert(document(QStringLiteral("акт 1.docx"), "Первый акт")).isEmpty());
    const qint64 first = templates::WarmOffice::runningGroup();
    QCOMPARE(::kill(pid_t(-first), SIGKILL), 0);
    // The signal takes its time on a busy machine: the next conversion comes after the death.
    QTRY_VERIFY_WITH_TIMEOUT(hasDied(first), 10000);

    QVERIFY(convert(document(QStringLiteral("акт 2.docx"), "Второй акт")).contains(QStringLiteral("Второй акт")));
    const qint64 second = templates::WarmOffice::runningGroup();
    QVERIFY(second > 0 && second != first);
    QCOMPARE(::kill(pid_t(-second), 0), 0);
}

// A stopped LibreOffice never answers: the conversion ends at its time limit, and the next one
// goes to a new LibreOffice.
void tst_WarmOffice::hungOfficeIsStoppedWithinTheLimit()
{
    const templates::WarmOffice office;
    QVERIFY(!convert(document(QStringLiteral("акт 1.docx"), "Первый акт")).isEmpty());
    const qint64 hung = templates::WarmOffice::runningGroup();
    QCOMPARE(::kill(pid_t(-hung), SIGSTOP), 0);

    const QString second = document(QStringLiteral("акт 2.docx"), "Второй акт");
    try {
        templates::convertToPdf({{second, templates::pdfBeside(second)}}, std::chrono::seconds(3));
        QFAIL("converted by a stopped LibreOffice");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("не закончил преобразование в PDF за 3 с")), e.what());
    }
    QVERIFY(!QFileInfo::exists(templates::pdfBeside(second)));
    QCOMPARE(templates::WarmOffice::runningGroup(), 0);
    QVERIFY(officeProcesses(profiles()).isEmpty());

    QVERIFY(convert(second).contains(QStringLiteral("Второй акт")));
    QVERIFY(templates::WarmOffice::runningGroup() > 0);
}

// A LibreOffice the user has open, on the user's own profile, neither gets our conversions nor
// ends with ours.
void tst_WarmOffice::leavesTheUsersLibreOfficeAlone()
{
    const QString own = m_dir->filePath(QStringLiteral("home/.config/libreoffice/4"));
    const QString text = m_dir->filePath(QStringLiteral("заметки.txt"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    QProcess users;
    users.setProcessChannelMode(QProcess::MergedChannels);
    users.setChildProcessModifier([] { ::setsid(); });
    users.start(test::requireLibreOffice(), {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(own).toString(),
                                             QStringLiteral("--headless"), QStringLiteral("--norestore"), text});
    QVERIFY(users.waitForStarted());
    const auto stopUsers = qScopeGuard([&users] {
        ::kill(pid_t(-users.processId()), SIGKILL);
        users.waitForFinished();
    });
    const QString opened = m_dir->filePath(QStringLiteral(".~lock.заметки.txt#"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(opened), 60000);

    {
        const templates::WarmOffice office;
        QVERIFY(convert(document(QStringLiteral("акт.docx"), "Акт")).contains(QStringLiteral("Акт")));
    }
    QCOMPARE(users.state(), QProcess::Running);
    QVERIFY(QFileInfo::exists(opened));
    QVERIFY(!officeProcesses(own).isEmpty());
    const QByteArray said = users.readAll();
    QVERIFY2(!said.contains("convert "), said.constData());
}

void tst_WarmOffice::endsWithTheProgram_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    // Killed, it cannot stop its LibreOffice: the next program to take the profile does.
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

void tst_WarmOffice::endsWithTheProgram()
{
    QFETCH(int, signal);
    QProcess program;
    program.start(QStringLiteral(VORMID_OFFICE_PROGRAM), {document(QStringLiteral("акт.docx"), "Акт")});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine() || program.state() == QProcess::NotRunning, 120000);
    const qint64 group = program.readLine().trimmed().toLongLong();
    QVERIFY2(group > 0, program.readAllStandardError().constData());
    QVERIFY(!officeProcesses(profiles()).isEmpty());

    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(30000));
    if (signal != SIGKILL) {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(officeProcesses(profiles()).isEmpty());
        return;
    }
    QVERIFY(!officeProcesses(profiles()).isEmpty());
    QVERIFY(convert(document(QStringLiteral("акт 2.docx"), "Второй акт")).contains(QStringLiteral("Второй акт")));
    QTRY_VERIFY(officeProcesses(profiles()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_WarmOffice)
#include "tst_WarmOffice.moc"
