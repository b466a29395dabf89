// The built program started as a user or a script would: which working folder it takes,
// and that it ends cleanly on SIGTERM, also while the first-start question is open.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsInItsFolderAndQuitsOnSigterm_data();
    void startsInItsFolderAndQuitsOnSigterm();
    void help_data();
    void help();
};

void tst_Startup::startsInItsFolderAndQuitsOnSigterm_data()
{
    // "@" stands for a temporary folder holding home/ (the current folder unless said),
    // old/ (an earlier working folder, with way.txt) and data/ (XDG_DATA_HOME).
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("ready"); // a file that exists once the program runs, or a part of stderr
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("dataFolder"); // whether @/data/vormid exists afterwards

    // A new user: the data folder is made and the sample question waits, unanswered.
    QTest::newRow("data folder") << QStringList() << QStringLiteral("@/home") << QStringLiteral("@/data/vormid")
                                 << 0 << true;
    // A folder with way.txt: no question, and the main window creates the database there.
    QTest::newRow("--workdir") << QStringList{QStringLiteral("--workdir"), QStringLiteral("@/old")}
                               << QStringLiteral("@/home") << QStringLiteral("@/old/Vormid_DB.mdb") << 0 << false;
    QTest::newRow("--workdir=") << QStringList{QStringLiteral("--workdir=../old")} << QStringLiteral("@/home")
                                << QStringLiteral("@/old/Vormid_DB.mdb") << 0 << false;
    QTest::newRow("started in an old folder") << QStringList() << QStringLiteral("@/old")
                                              << QStringLiteral("@/old/Vormid_DB.mdb") << 0 << false;
    // The reason goes to stderr and to a message box, which the signal closes.
    QTest::newRow("--workdir missing") << QStringList{QStringLiteral("--workdir"), QStringLiteral("@/nowhere")}
                                       << QStringLiteral("@/home") << QStringLiteral("Рабочая папка «@/nowhere» не найдена")
                                       << 1 << false;
}

void tst_Startup::startsInItsFolderAndQuitsOnSigterm()
{
    QFETCH(QStringList, args);
    QFETCH(QString, current);
    QFETCH(QString, ready);
    QFETCH(int, exitCode);
    QFETCH(bool, dataFolder);

    QTemporaryDir dir;
    const auto at = [&dir](QString text) { return text.replace(QLatin1Char('@'), dir.path()); };
    QVERIFY(QDir().mkpath(at(QStringLiteral("@/home"))));
    QVERIFY(QDir().mkpath(at(QStringLiteral("@/old"))));
    QFile way(at(QStringLiteral("@/old/way.txt")));
    QVERIFY(way.open(QIODevice::WriteOnly));
    way.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), at(QStringLiteral("@/home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), at(QStringLiteral("@/data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), at(QStringLiteral("@/home/.config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess vormid;
    vormid.setProcessEnvironment(env);
    vormid.setWorkingDirectory(at(current));
    for (QString& arg : args)
        arg = at(arg);
    vormid.start(QStringLiteral(VORMID_PATH), args);
    QVERIFY(vormid.waitForStarted());

    QString err;
    const auto isReady = [&] {
        err += QString::fromUtf8(vormid.readAllStandardError());
        return ready.startsWith(QLatin1Char('@')) ? QFileInfo::exists(at(ready)) : err.contains(at(ready));
    };
    QTRY_VERIFY_WITH_TIMEOUT(isReady() || vormid.state() == QProcess::NotRunning, 30000);
    QVERIFY2(vormid.state() == QProcess::Running, qPrintable(QStringLiteral("ended early: ") + err));
    QVERIFY2(isReady(), qPrintable(err));

    vormid.terminate();
    QVERIFY(vormid.waitForFinished(30000));
    QCOMPARE(vormid.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vormid.exitCode(), exitCode);
    QCOMPARE(QFileInfo(at(QStringLiteral("@/data/vormid"))).isDir(), dataFolder);
    // The question was not answered: nothing marks it as asked.
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("@/data/vormid/Vormid_DB.mdb"))));
}

// Help and version need no display: asked where none is reachable (no platform named, no X
// or Wayland display), they still answer; wrong words print the usage and exit with 2.
void tst_Startup::help_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display"); // the offscreen platform given
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // a part of standard output, or of standard error when it fails
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << QStringLiteral("--workdir <ПАПКА>");
    QTest::newRow("-h after --workdir") << QStringList{"--workdir", "/nowhere", "-h"} << false << 0
                                        << QStringLiteral("--workdir <ПАПКА>");
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << QStringLiteral("vormid " VORMID_VERSION "\n");
    QTest::newRow("-v") << QStringList{"-v"} << false << 0 << QStringLiteral("vormid " VORMID_VERSION "\n");
    QTest::newRow("an option it does not have") << QStringList{"--bogus"} << true << 2
                                                << QStringLiteral("«bogus»");
    QTest::newRow("Qt's own options are no wrong words") << QStringList{"-reverse", "--bogus"} << true << 2
                                                         << QStringLiteral("vormid: Неизвестный параметр «bogus».\n");
}

void tst_Startup::help()
{
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QProcess vormid;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QTemporaryDir home;
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    vormid.setProcessEnvironment(env);
    vormid.start(QStringLiteral(VORMID_PATH), args);
    QVERIFY(vormid.waitForFinished(30000));
    QCOMPARE(vormid.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vormid.exitCode(), exitCode);
    const QString out = QString::fromUtf8(vormid.readAllStandardOutput());
    const QString err = QString::fromUtf8(vormid.readAllStandardError());
    if (exitCode == 0) {
        QVERIFY2(out.contains(output), qPrintable(out + err));
    } else {
        QVERIFY2(err.contains(output) && err.contains(QStringLiteral("--workdir <ПАПКА>")), qPrintable(err));
        QCOMPARE(out, QString());
    }
    // Nothing was started: no data folder.
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data"))));
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
