/*
 * Holds file names, duplicate messages, path joining and folder containment to exact results. Most
 * checks are table-driven: a slot ending in _data fills rows, and Qt Test runs the slot of the
 * matching name once per row, where QFETCH reads the columns by name and type, so both sides must
 * change together. The name and join checks work on strings alone, while the folder check lays out
 * real directories and symbolic links in a temporary folder made anew for each row. A refusal is
 * expected as std::runtime_error carrying UTF-8 text.
 */
#include "app/NameRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vormid::app;

class tst_NameRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validity_data();
    void validity();
    void messages();
    void join_data();
    void join();
    void folderInside_data();
    void folderInside();
};

void tst_NameRules::validity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    // "Время " is 11 bytes and ".docx" 5, so 239 bytes of name fit and 240 do not.
    QTest::newRow("plain") << QStringLiteral("Договор аренды") << true;
    QTest::newRow("apostrophe percent") << QStringLiteral("Акт 100% O'Neil_1") << true;
    // Dots alone do not make a name invalid: only the whole names "." and ".." further down are
    // refused, as they stand for the folder itself and its parent.
    QTest::newRow("dots inside") << QStringLiteral("a.b..c") << true;
    QTest::newRow("three dots") << QStringLiteral("...") << true;
    QTest::newRow("blank inside") << QStringLiteral(" с пробелами ") << true;
    // With the 16 bytes around it a name of 239 makes 255, the longest file name that common Linux
    // file systems take.
    QTest::newRow("239 bytes ascii") << QString(239, QLatin1Char('a')) << true;
    QTest::newRow("240 bytes ascii") << QString(240, QLatin1Char('a')) << false;
    // The limit counts UTF-8 bytes and not characters: a Cyrillic letter takes two, so 119 of them
    // and one ASCII letter make 239, while 120 letters already make 240.
    QTest::newRow("119 cyrillic + 1") << QString(119, QChar(0x0434)) + QLatin1Char('a') << true; // 239 bytes
    QTest::newRow("120 cyrillic") << QString(120, QChar(0x0434)) << false;                       // 240 bytes
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // One row per character, so a failure names the character that got through.
    for (const QChar c : forbidden)
        QTest::addRow("holds %c", c.toLatin1()) << (QStringLiteral("a") + c + QStringLiteral("b")) << false;
    QTest::newRow("path escape") << QStringLiteral("../x") << false;
    QTest::newRow("newline") << QStringLiteral("a\nb") << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false;
    // QString keeps its length apart from its content, so the "b" after the NUL still belongs to
    // the name and the check has to look past it.
    QTest::newRow("nul") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
    QTest::newRow("DEL") << (QStringLiteral("a") + QChar(0x7f)) << false;
    // U+0085 is a control character above the ASCII range, so a test for codes below 0x20 and 0x7f
    // alone would miss it.
    QTest::newRow("C1 control") << (QStringLiteral("a") + QChar(0x85)) << false;
}

void tst_NameRules::validity()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isValidFileName(name), valid);
    // The same rule where paths are built: the name back, or an error with the message.
    if (valid) {
        QCOMPARE(checkedFileName(name), name);
    } else {
        // A call that returns normally runs into QFAIL, so a missing exception cannot pass
        // unnoticed.
        try {
            checkedFileName(name);
            QFAIL("an invalid name was let through");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), invalidNameMessage());
        }
    }
}

void tst_NameRules::messages()
{
    QCOMPARE(invalidNameMessage(),
             QStringLiteral("Недопустимое название: оно пустое, слишком длинное или содержит символы / \\ : * ? \" < > |"));
    QCOMPARE(duplicateNameMessage(), QStringLiteral("Шаблон с таким названием уже существует"));
}

void tst_NameRules::join_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two") << QStringList{"/home/u", "Шаблон.docx"} << QStringLiteral("/home/u/Шаблон.docx");
    QTest::newRow("three") << QStringList{"/t", "Стандартный пакет", "a.docx"} << QStringLiteral("/t/Стандартный пакет/a.docx");
    // A slash is put in only where the piece before does not end in one: "/home/u/" and "/" get no
    // second slash.
    QTest::newRow("trailing slash") << QStringList{"/home/u/", "a.docx"} << QStringLiteral("/home/u/a.docx");
    QTest::newRow("root") << QStringList{"/", "a"} << QStringLiteral("/a");
    QTest::newRow("one") << QStringList{"/only"} << QStringLiteral("/only");
    // An empty first piece adds no slash either; "/a" here would turn a relative path into an
    // absolute one.
    QTest::newRow("empty first") << QStringList{"", "a"} << QStringLiteral("a");
    QTest::newRow("backslash is a character") << QStringList{"/a\\", "b"} << QStringLiteral("/a\\/b");
}

void tst_NameRules::join()
{
    QFETCH(QStringList, pieces);
    QFETCH(QString, expected);
    QString joined;
    // A braced list has its length fixed in the source, so each row size needs a call of its own.
    // A longer row stops at the default case and needs a new one.
    switch (pieces.size()) {
    case 1: joined = joinPath({pieces[0]}); break;
    case 2: joined = joinPath({pieces[0], pieces[1]}); break;
    case 3: joined = joinPath({pieces[0], pieces[1], pieces[2]}); break;
    default: QFAIL("unexpected row");
    }
    QCOMPARE(joined, expected);
}

void tst_NameRules::folderInside_data()
{
    QTest::addColumn<QString>("root");   // relative to a scratch folder laid out below
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    QTest::newRow("the root itself") << "root" << "root" << true;
    QTest::newRow("a real subfolder") << "root" << "root/sub" << true;
    QTest::newRow("a link to a subfolder") << "root" << "root/to-sub" << true;
    QTest::newRow("a link to the root") << "root" << "root/to-root" << true;
    // Both paths go through the link, so the answer must hold whether the root is given by its
    // real name or by a link to it.
    QTest::newRow("a root reached through a link") << "link-to-root" << "link-to-root/sub" << true;
    QTest::newRow("a link outside") << "root" << "root/to-outside" << false;
    QTest::newRow("a link to the parent") << "root" << "root/to-parent" << false;
    // The link leads to "rootx", which begins with "root": a bare comparison of path beginnings
    // would take it for a subfolder.
    QTest::newRow("a sibling whose name starts as the root's") << "root" << "root/to-rootx" << false;
    QTest::newRow("a missing folder is not judged") << "root" << "root/missing" << true;
}

void tst_NameRules::folderInside()
{
    QFETCH(QString, root);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QTemporaryDir scratch;
    const QDir base(scratch.path());
    for (const char* made : {"root/sub", "outside", "rootx"})
        QVERIFY(base.mkpath(QString::fromLatin1(made)));
    // Targets are relative to the folder that holds the link, not to the scratch folder:
    // "../outside" in root leads to scratch/outside, and "." to root itself.
    const QList<QPair<QString, QString>> links = {{"root/to-sub", "sub"},         {"root/to-root", "."},
                                                  {"root/to-outside", "../outside"}, {"root/to-parent", ".."},
                                                  {"root/to-rootx", "../rootx"},     {"link-to-root", "root"}};
    for (const auto& [link, target] : links)
        QVERIFY(QFile::link(target, base.filePath(link)));

    bool refused = false;
    try {
        requireFolderInside(base.filePath(root), base.filePath(folder));
    } catch (const std::runtime_error& e) {
        refused = true;
        const QString text = QString::fromUtf8(e.what());
        // The message must name the folder as the caller gave it, not the place its link leads to.
        QVERIFY2(text.contains(base.filePath(folder)) && text.contains(QStringLiteral("за пределы")), e.what());
    }
    QCOMPARE(!refused, inside);
}

QTEST_GUILESS_MAIN(tst_NameRules)
#include "tst_NameRules.moc"
