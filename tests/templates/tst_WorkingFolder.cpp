/*
 * Checks how the working folder is chosen: the one given as an option, else the current folder if
 * it holds certain files, else a data folder found through XDG_DATA_HOME or HOME. The choice
 * itself is tested from a table, with the option, the current folder and both variables passed in
 * as arguments. The remaining tests call the variants that read the real environment and current
 * directory, so they change both for the process and rely on the two scope classes to put them
 * back. All files and folders are made in temporary directories.
 */
#include "templates/WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using vormid::templates::WorkingFolder;
using Source = WorkingFolder::Source;

// Makes the enumeration known to Qt's meta-type system, through which addColumn and QFETCH pass
// the cells. The macro specialises a Qt template and so has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(WorkingFolder::Source)

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    // The initialisers save the old state before the body overwrites it. Whether the variable was
    // set is kept apart, because qgetenv returns an empty array both for an unset variable and for
    // an empty one.
    ScopedEnv(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Restores the current directory when the test leaves.
class ScopedCurrent
{
public:
    ScopedCurrent() : m_old(QDir::currentPath()) {}
    // The tests declare this object after their QTemporaryDir, so it is destroyed first and the
    // process has left the directory before that is removed.
    ~ScopedCurrent() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

} // namespace

class tst_WorkingFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data();
    void choose();
    void preparesTheDataFolderCreatingItPrivate();
    void takesTheCurrentFolderCreatingNothing();
    void refusesADataFolderThatCannotBeCreated();

private:
    // "@" in a row stands for the temporary folder; the rows' current folder is @/cwd,
    // and @/other and @/file exist beside it.
    QString at(const QString& text) const { return QString(text).replace(QLatin1Char('@'), m_dir.path()); }
    // Makes an empty file; the tests here depend on names, not contents.
    void touch(const QString& path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // One directory for all rows of choose(), so whatever a row leaves behind is still there for
    // the next.
    QTemporaryDir m_dir;
};

// An expected value beginning with "@" is a folder; any other is a piece of the refusal's text.
// The source column is not compared in rows that expect a refusal.
void tst_WorkingFolder::choose_data()
{
    QTest::addColumn<bool>("hasOption");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("filesHere");
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected"); // the folder, or a part of the refusal
    QTest::addColumn<Source>("source");

    const QString xdg = QStringLiteral("@/xdg");
    const QString home = QStringLiteral("@/home");
    const QStringList none;
    const QStringList database{QStringLiteral("Vormid_DB.mdb")};

    QTest::newRow("option wins over the files here")
        << true << QStringLiteral("@/other") << database << xdg << home << QStringLiteral("@/other") << Source::Option;
    // Resolved against the row's current folder: @/cwd/../other is @/other.
    QTest::newRow("relative option")
        << true << QStringLiteral("../other") << none << xdg << home << QStringLiteral("@/other") << Source::Option;
    QTest::newRow("option made clean")
        << true << QStringLiteral("@/other/./") << none << xdg << home << QStringLiteral("@/other") << Source::Option;
    QTest::newRow("option missing")
        << true << QStringLiteral("@/nowhere") << none << xdg << home
        << QStringLiteral("Рабочая папка «@/nowhere» не найдена") << Source::Option;
    QTest::newRow("option names a file")
        << true << QStringLiteral("@/file") << none << xdg << home
        << QStringLiteral("Рабочая папка «@/file» не найдена") << Source::Option;
    // An option given but empty is refused; it does not count as no option, which would lead on to
    // the other choices.
    QTest::newRow("option empty")
        << true << QString() << none << xdg << home << QStringLiteral("--workdir") << Source::Option;

    QTest::newRow("database here")
        << false << QString() << database << xdg << home << QStringLiteral("@/cwd") << Source::CurrentFolder;
    QTest::newRow("way.txt here")
        << false << QString() << QStringList{QStringLiteral("way.txt")} << xdg << home << QStringLiteral("@/cwd")
        << Source::CurrentFolder;
    QTest::newRow("db.txt here")
        << false << QString() << QStringList{QStringLiteral("db.txt")} << xdg << home << QStringLiteral("@/cwd")
        << Source::CurrentFolder;
    QTest::newRow("way_doc.txt alone is not enough")
        << false << QString() << QStringList{QStringLiteral("way_doc.txt")} << xdg << home
        << QStringLiteral("@/xdg/vormid") << Source::DataFolder;
    // Differs from the accepted name only in letter case, so the row needs a file system that
    // tells the cases apart.
    QTest::newRow("a database of another letter case")
        << false << QString() << QStringList{QStringLiteral("vormid_db.mdb")} << xdg << home
        << QStringLiteral("@/xdg/vormid") << Source::DataFolder;

    QTest::newRow("data folder under XDG_DATA_HOME")
        << false << QString() << none << xdg << home << QStringLiteral("@/xdg/vormid") << Source::DataFolder;
    QTest::newRow("XDG_DATA_HOME empty")
        << false << QString() << none << QString() << home << QStringLiteral("@/home/.local/share/vormid")
        << Source::DataFolder;
    // A relative value is treated like an empty one, and the choice falls back to HOME.
    QTest::newRow("XDG_DATA_HOME relative is ignored")
        << false << QString() << none << QStringLiteral("data") << home
        << QStringLiteral("@/home/.local/share/vormid") << Source::DataFolder;
    QTest::newRow("no HOME, XDG_DATA_HOME enough")
        << false << QString() << none << xdg << QString() << QStringLiteral("@/xdg/vormid") << Source::DataFolder;
    // With nothing to build a data folder from, the refusal has to mention the option that helps.
    QTest::newRow("neither")
        << false << QString() << none << QString() << QString() << QStringLiteral("--workdir") << Source::DataFolder;
    QTest::newRow("HOME relative")
        << false << QString() << none << QString() << QStringLiteral("home") << QStringLiteral("--workdir")
        << Source::DataFolder;
}

void tst_WorkingFolder::choose()
{
    QFETCH(bool, hasOption);
    QFETCH(QString, option);
    QFETCH(QStringList, filesHere);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QFETCH(Source, source);

    const QString here = at(QStringLiteral("@/cwd"));
    QVERIFY(QDir().mkpath(here));
    QVERIFY(QDir().mkpath(at(QStringLiteral("@/other"))));
    touch(at(QStringLiteral("@/file")));
    // Files from an earlier row would make the current folder win in a row that expects the data
    // folder.
    for (const QString& name : QDir(here).entryList(QDir::Files))
        QVERIFY(QFile::remove(QDir(here).filePath(name)));
    for (const QString& name : filesHere)
        touch(QDir(here).filePath(name));

    // Keeps "no option" and "empty option" apart: the first is nullopt, the second an optional
    // holding an empty string.
    const std::optional<QString> given = hasOption ? std::optional<QString>(at(option)) : std::nullopt;
    const bool refused = !expected.startsWith(QLatin1Char('@'));
    try {
        const WorkingFolder folder = vormid::templates::chooseWorkingFolder(given, here, at(xdgDataHome), at(home));
        QVERIFY2(!refused, qPrintable(QStringLiteral("chose ") + folder.path));
        QCOMPARE(folder.path, at(expected));
        QCOMPARE(folder.source, source);
        // Fails only if the data folder was chosen and exists: choosing must not create it. The
        // other two sources name folders that exist already.
        QVERIFY2(!QFileInfo::exists(folder.path) || folder.source != Source::DataFolder, "created the data folder");
    } catch (const std::runtime_error& e) {
        QVERIFY2(refused, e.what());
        // The refusal quotes the real path, so "@" is replaced in the expected text too.
        QVERIFY2(QString::fromUtf8(e.what()).contains(at(expected)), e.what());
    }
}

void tst_WorkingFolder::preparesTheDataFolderCreatingItPrivate()
{
    QTemporaryDir dir;
    ScopedCurrent current;
    QVERIFY(QDir::setCurrent(dir.path()));
    // Neither "new" nor "new/data" exists, so the parents have to be created as well. The current
    // folder is empty and therefore not chosen.
    ScopedEnv xdg("XDG_DATA_HOME", dir.filePath(QStringLiteral("new/data")));

    // Found, it is not made; prepared, it is, and the current directory stays.
    QVERIFY(!QFileInfo::exists(vormid::templates::findWorkingFolder(std::nullopt).path));
    const WorkingFolder folder = vormid::templates::prepareWorkingFolder(std::nullopt);
    const QString expected = dir.filePath(QStringLiteral("new/data/vormid"));
    QCOMPARE(folder.path, expected);
    QCOMPARE(folder.source, Source::DataFolder);
    // The temporary path may run through a link while currentPath() reports the resolved one,
    // hence the canonical form.
    QCOMPARE(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    // The owner's bits are left out: a folder with mode 0700 passes, one with 0755 fails on its
    // 0055.
    const auto groupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Each level is checked, since a private last folder says nothing about the parents made along
    // with it.
    for (const QString& created : {QStringLiteral("new"), QStringLiteral("new/data"), QStringLiteral("new/data/vormid")}) {
        const QFileInfo info(dir.filePath(created));
        QVERIFY2(info.isDir(), qPrintable(created));
        QVERIFY2(!(info.permissions() & groupOrOthers), qPrintable(created));
    }
}

void tst_WorkingFolder::takesTheCurrentFolderCreatingNothing()
{
    QTemporaryDir dir;
    ScopedCurrent current;
    touch(dir.filePath(QStringLiteral("way.txt")));
    QVERIFY(QDir::setCurrent(dir.path()));
    // Points at a folder that does not exist, so creating anything there would be noticed at the
    // end.
    ScopedEnv xdg("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")));

    const WorkingFolder folder = vormid::templates::prepareWorkingFolder(std::nullopt);
    QCOMPARE(folder.source, Source::CurrentFolder);
    QCOMPARE(folder.path, QDir(dir.path()).canonicalPath());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("data"))));
}

void tst_WorkingFolder::refusesADataFolderThatCannotBeCreated()
{
    QTemporaryDir dir;
    ScopedCurrent current;
    QVERIFY(QDir::setCurrent(dir.path()));
    touch(dir.filePath(QStringLiteral("plain-file")));
    // A plain file as the parent makes the creation fail for any user, whereas missing permissions
    // would not stop root. Its name is not one that makes the current folder the choice.
    ScopedEnv xdg("XDG_DATA_HOME", dir.filePath(QStringLiteral("plain-file")));

    try {
        vormid::templates::prepareWorkingFolder(std::nullopt);
        QFAIL("prepared a folder under a plain file");
    } catch (const std::runtime_error& e) {
        // The message must name the full folder that could not be made, not just the variable's
        // value.
        QVERIFY2(QString::fromUtf8(e.what()).contains(dir.filePath(QStringLiteral("plain-file/vormid"))), e.what());
    }
    // A failed preparation leaves the process in the directory where it was.
    QCOMPARE(QDir::currentPath(), QDir(dir.path()).canonicalPath());
}

QTEST_GUILESS_MAIN(tst_WorkingFolder)
#include "tst_WorkingFolder.moc"
