// Producing documents without a window: a client template filled with values, a standard
// template copied; the refusals and failures that leave the document folder as it was.

#include "util/DocxPackage.h"

#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/DocumentProduction.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vormid;

namespace {

// A template folder with the client template "Договор" and the standard template "Бланк",
// and an empty document folder.
class Folders
{
public:
    // mkpath() makes the parents too, so creating the folder of the standard package also creates
    // the template folder. The client template has anchors in header, body and table cell, and a
    // <q10> that tests the mix-up with <q1>. The standard one has an anchor as well, to show that
    // copying leaves it unfilled.
    Folders()
    {
        QDir().mkpath(templates::standardPackage(templateFolder()));
        QDir().mkpath(documentFolder());
        engine::DocxBuilder contract;
        contract.header("Договор: <q1>");
        contract.paragraph("<q1> и <q2>; <q10>");
        contract.tableCell("цена <q3>");
        contract.save(templates::toFsPath(clientTemplate()));
        engine::DocxBuilder().paragraph("Бланк <q1>").save(templates::toFsPath(standardTemplate()));
    }

    QString templateFolder() const { return m_dir.filePath(QStringLiteral("шаблоны")); }
    QString documentFolder() const { return m_dir.filePath(QStringLiteral("документы")); }
    QString clientTemplate() const
    {
        return templates::templateDocumentPath(templateFolder(), store::clientKind(), QStringLiteral("Договор"));
    }
    QString standardTemplate() const
    {
        return templates::templateDocumentPath(templateFolder(), store::standardKind(), QStringLiteral("Бланк"));
    }

    // Every file and folder under the document folder.
    QStringList documents() const
    {
        // Full paths in the order of the iterator, unsorted. That is enough for these tests, which
        // expect at most a folder and the one document in it, the folder first.
        QStringList found;
        QDirIterator it(documentFolder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

// Each test starts from fresh folders and compares the listing of the document folder with what it
// should hold, so files left behind are noticed as well as wrong contents.
class tst_DocumentProduction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillsInIncreasingOrder();
    void refusals_data();
    void refusals();
    void copiesAStandardTemplate();
};

void tst_DocumentProduction::fillsInIncreasingOrder()
{
    Folders f;
    // The template's bytes before the call. If it could not be read this is empty, and the
    // comparison at the end fails instead of passing by chance.
    const QByteArray before = [&] {
        QFile file(f.clientTemplate());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // The first value holds the second anchor: filled in increasing order, it is filled too.
    const QString saved = templates::produceDocument(f.templateFolder(), f.documentFolder(), QStringLiteral("Договор"),
                                                     QStringLiteral("Договор № 7"),
                                                     {QStringLiteral("[<q2>]"), QStringLiteral("ИП Петров"),
                                                      QStringLiteral("1000 < 2000 & \"3\"")});

    // The document goes into a folder named after the template, which the call creates.
    QCOMPARE(saved, f.documentFolder() + QStringLiteral("/Договор/Договор № 7.docx"));
    // Exactly the new folder and the document: no temporary file may remain beside them.
    QCOMPARE(f.documents(), (QStringList{f.documentFolder() + QStringLiteral("/Договор"), saved}));
    // <q1> becomes "[<q2>]", then <q2> fills both places, giving "[ИП Петров] и ИП Петров". There
    // are only three values, so <q10> stays and must not be read as <q1> with a zero after it. The
    // "<", "&" and quotes come back as text, so they did not break the XML. The header follows the
    // body in this listing.
    QCOMPARE(test::docxText(saved), QStringLiteral("[ИП Петров] и ИП Петров; <q10>\nцена 1000 < 2000 & \"3\"\n\n"
                                                   "Договор: [ИП Петров]\n"));
    QFile file(f.clientTemplate());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Producing must work on a copy; the template has to stay the same byte for byte.
    QCOMPARE(file.readAll(), before);
}

// The setup column is a small command read by refusals(): "no documents" or "no templates" leaves
// that folder unset, and "link NAME" puts a link of that name into the document folder. Copying
// takes no document name, so its rows leave that column empty.
void tst_DocumentProduction::refusals_data()
{
    QTest::addColumn<QString>("operation"); // "produce" or "copy"
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("documentName");
    QTest::addColumn<QString>("message"); // a part of the message

    const QString invalid = templates::invalidNameMessage();
    QTest::newRow("produce: no document folder") << "produce" << "no documents" << "Договор" << "Акт"
                                                 << templates::noDocumentFolderMessage();
    QTest::newRow("produce: no template folder") << "produce" << "no templates" << "Договор" << "Акт"
                                                 << templates::noTemplateFolderMessage();
    QTest::newRow("produce: template name leaving") << "produce" << "" << "../Договор" << "Акт" << invalid;
    QTest::newRow("produce: document name leaving") << "produce" << "" << "Договор" << "../Акт" << invalid;
    // Only the file name is expected, as the rest of the message may hold the path of a temporary
    // folder.
    QTest::newRow("produce: template document missing") << "produce" << "" << "Нет" << "Акт" << "Нет.docx";
    // The link has the name of the folder the document would go into. The names themselves are
    // valid, so only a check of where that folder really leads can refuse this.
    QTest::newRow("produce: folder links outside") << "produce" << "link Договор" << "Договор" << "Акт"
                                                   << "ведёт за пределы папки";
    QTest::newRow("copy: no template folder") << "copy" << "no templates" << "Бланк" << "" << templates::noTemplateFolderMessage();
    QTest::newRow("copy: no document folder") << "copy" << "no documents" << "Бланк" << "" << templates::noDocumentFolderMessage();
    QTest::newRow("copy: name leaving") << "copy" << "" << "../../Бланк" << "" << invalid;
    // The folder for copies has a fixed name, so the link takes that name and not the template's.
    QTest::newRow("copy: folder links outside") << "copy" << "link Стандартный пакет" << "Бланк" << ""
                                                << "ведёт за пределы папки";
}

void tst_DocumentProduction::refusals()
{
    QFETCH(QString, operation);
    QFETCH(QString, setup);
    QFETCH(QString, templateName);
    QFETCH(QString, documentName);
    QFETCH(QString, message);
    Folders f;
    // An unset folder is passed as a null QString, while the real one still exists on disk and can
    // be checked afterwards.
    const QString templateFolder = setup == QLatin1String("no templates") ? QString() : f.templateFolder();
    const QString documentFolder = setup == QLatin1String("no documents") ? QString() : f.documentFolder();
    QTemporaryDir outside;
    // mid(5) skips "link " and keeps the rest, blanks included, so "Стандартный пакет" stays
    // whole. QFile::link() takes the target first and the name of the link second.
    if (setup.startsWith(QLatin1String("link ")))
        QVERIFY(QFile::link(outside.path(), f.documentFolder() + QLatin1Char('/') + setup.mid(5)));
    // Taken after the link is made, so that the link is in both listings and does not count as a
    // change.
    const QStringList before = f.documents();

    try {
        if (operation == QLatin1String("produce"))
            templates::produceDocument(templateFolder, documentFolder, templateName, documentName, {QStringLiteral("v")});
        else
            templates::copyStandardTemplate(templateFolder, documentFolder, templateName);
        QFAIL("not refused");
    } catch (const std::runtime_error& e) {
        // Only a part is compared, since messages can include paths that differ from run to run.
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
    QCOMPARE(f.documents(), before);
    // Looks behind the link: a document written through it would land here and might not show in
    // the listing of the document folder.
    QVERIFY(QDir(outside.path()).isEmpty());
}

void tst_DocumentProduction::copiesAStandardTemplate()
{
    Folders f;
    const QString copy = templates::copyStandardTemplate(f.templateFolder(), f.documentFolder(), QStringLiteral("Бланк"));

    // The copy goes into the package's own folder, and its file name gets "Время " in front of the
    // template's name.
    QCOMPARE(copy, f.documentFolder() + QStringLiteral("/Стандартный пакет/Время Бланк.docx"));
    // The anchor is still there: a standard template is copied as it is, not filled.
    QCOMPARE(test::docxText(copy), QStringLiteral("Бланк <q1>\n"));
    QCOMPARE(f.documents(), (QStringList{f.documentFolder() + QStringLiteral("/Стандартный пакет"), copy}));
}

QTEST_GUILESS_MAIN(tst_DocumentProduction)
#include "tst_DocumentProduction.moc"
