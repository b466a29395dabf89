// The first start in a new working folder: the offer of the sample templates, asked once.

#include "app/FirstStart.h"
#include "app/TForm1.h"
#include "store/TemplateStore.h"
#include "templates/Settings.h"
#include "util/FakeSeams.h"
#include "util/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vormid;

class tst_FirstStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void offer_data();
    void offer();
    void askedOnceWhateverTheAnswer_data();
    void askedOnceWhateverTheAnswer();
    void aFailedSampleIsReportedAndTheProgramStartsEmpty();
    void sampleFolderIsInTheDocumentsFolder();

private:
    QString working() const { return m_dir->filePath(QStringLiteral("работа")); }
    QString sample() const { return m_dir->filePath(QStringLiteral("Документы/Vormid")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FirstStart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(working()));
}

void tst_FirstStart::offer_data()
{
    QTest::addColumn<QString>("present"); // a file already in the working folder
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("created");
    QTest::newRow("new folder, yes") << QString() << true << true << true;
    QTest::newRow("new folder, no") << QString() << false << true << false;
    // A catalogue without templates is no reason to skip the question: vormid-cli init or an
    // earlier version's reading commands may have made it.
    QTest::newRow("an empty catalogue there, yes") << QStringLiteral("empty") << true << true << true;
    QTest::newRow("an empty catalogue there, no") << QStringLiteral("empty") << false << true << false;
    QTest::newRow("a catalogue with a template") << QStringLiteral("template") << true << false << false;
    // A file of that name that is no catalogue is for the main window to report.
    QTest::newRow("an empty file of the database's name") << QStringLiteral("Vormid_DB.mdb") << true << false << false;
    QTest::newRow("way.txt there") << QStringLiteral("way.txt") << true << false << false;
    QTest::newRow("db.txt there") << QStringLiteral("db.txt") << true << false << false;
    QTest::newRow("only way_doc.txt there") << QStringLiteral("way_doc.txt") << true << true << true;
}

void tst_FirstStart::offer()
{
    QFETCH(QString, present);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, created);
    const QString database = QDir(working()).filePath(QStringLiteral("Vormid_DB.mdb"));
    if (present == QLatin1String("template")) {
        store::TemplateStore(database).add_template(QStringLiteral("Акт"), {});
    } else if (present == QLatin1String("empty")) {
        store::TemplateStore(database).open();
    } else if (!present.isEmpty()) {
        QFile file(QDir(working()).filePath(present));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    test::FakeSeams seams;
    seams.nextAnswers.enqueue(answer);

    QCOMPARE(ui::offerSampleWorkspace(working(), sample()), asked);
    QCOMPARE(seams.questions.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY2(seams.questions.first().startsWith(QStringLiteral("Создать образцы шаблонов в папке «%1»?").arg(sample())),
                 qPrintable(seams.questions.first()));
    QVERIFY2(seams.messages.isEmpty(), qPrintable(seams.messages.join(u'\n')));

    QCOMPARE(QFileInfo::exists(sample()), created);
    if (!created) {
        // "Нет" is kept as the choice of no template folder; otherwise nothing is written.
        if (asked)
            QCOMPARE(templates::readSettingLine(QDir(working()).filePath(QStringLiteral("way.txt"))), QString());
        QCOMPARE(QFileInfo::exists(QDir(working()).filePath(QStringLiteral("way.txt"))), asked || present == "way.txt");
        return;
    }
    // The folders are the sample folder's; settings and database are the working folder's.
    const QDir dir(working());
    QCOMPARE(templates::readSettingLine(dir.filePath(QStringLiteral("way.txt"))), sample() + QStringLiteral("/templates"));
    QCOMPARE(templates::readSettingLine(dir.filePath(QStringLiteral("way_doc.txt"))), sample() + QStringLiteral("/documents"));
    store::TemplateStore store(dir.filePath(QStringLiteral("Vormid_DB.mdb")));
    QCOMPARE(store.list_templates(store::TemplateFilter::all()).size(), 4);
    QVERIFY(QFileInfo::exists(sample() + QStringLiteral("/templates/Договор оказания услуг.docx")));
    QVERIFY(QFileInfo(sample() + QStringLiteral("/documents")).isDir());
}

void tst_FirstStart::askedOnceWhateverTheAnswer_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("templateFolder"); // shown by the main window afterwards
    QTest::newRow("yes") << true << QStringLiteral("templates");
    QTest::newRow("no") << false << QString();
}

void tst_FirstStart::askedOnceWhateverTheAnswer()
{
    QFETCH(bool, answer);
    QFETCH(QString, templateFolder);
    test::FakeSeams seams;
    seams.nextAnswers.enqueue(answer);
    QVERIFY(ui::offerSampleWorkspace(working(), sample()));
    {
        TForm1 form1(working());
        QCOMPARE(form1.templateFolder(), templateFolder.isEmpty() ? QString() : sample() + u'/' + templateFolder);
    }
    // The next start finds the answer kept (the sample's folders, or way.txt without a
    // folder) and asks nothing.
    seams.nextAnswers.enqueue(true);
    QVERIFY(!ui::offerSampleWorkspace(working(), sample()));
    QCOMPARE(seams.questions.size(), 1);
    QVERIFY2(seams.messages.isEmpty(), qPrintable(seams.messages.join(u'\n')));
}

void tst_FirstStart::aFailedSampleIsReportedAndTheProgramStartsEmpty()
{
    // The documents folder is a plain file: no sample folder can be made in it.
    const QString documents = m_dir->filePath(QStringLiteral("Документы"));
    {
        QFile file(documents);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    test::FakeSeams seams;
    seams.nextAnswers.enqueue(true);
    QVERIFY(ui::offerSampleWorkspace(working(), sample()));
    QCOMPARE(seams.messages.size(), 1);
    QVERIFY2(seams.messages.first().startsWith(QStringLiteral("Не удалось создать образцы шаблонов: ")),
             qPrintable(seams.messages.first()));
    QVERIFY2(seams.messages.first().contains(sample()), qPrintable(seams.messages.first()));
    QVERIFY(QDir(working()).isEmpty());

    TForm1 form1(working());
    QCOMPARE(form1.templateFolder(), QString());
    // Still a first start: the next one offers the sample again.
    QVERIFY(ui::offerSampleWorkspace(working(), sample()));
}

void tst_FirstStart::sampleFolderIsInTheDocumentsFolder()
{
    // A Russian desktop names the documents folder in its user-dirs file.
    const QString config = m_dir->filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/\xd0\x94\xd0\xbe\xd0\xba\xd1\x83\xd0\xbc\xd0\xb5\xd0\xbd\xd1\x82\xd1\x8b\"\n");
    dirs.close();
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", m_dir->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    const QString folder = ui::defaultSampleFolder();
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(folder, sample());
}

VORMID_TEST_MAIN(tst_FirstStart)
#include "tst_FirstStart.moc"
