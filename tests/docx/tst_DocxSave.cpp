// Saving: unchanged parts keep their compressed bytes, the file appears whole or not at all,
// and the template is never changed.

#include "package/AtomicFile.h"
#include "docx/DocxBuilder.h"
#include "docx/DocxDocument.h"
#include "docx/WordApplication.h"
#include "util/DocxPackage.h"
#include "util/TestData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vormid::engine;
using namespace vormid::package;
using vormid::test::DocxPackage;

namespace {

// A file that cannot be opened gives the same empty array as an empty file. The tests compare the
// result with a literal, or with bytes taken earlier from a file they had made themselves, so a
// file that has vanished shows as a difference.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden entries are included because the temporary files of a save start with a dot and would
// otherwise go unseen. The names come sorted, so two listings compare directly. Subfolders appear
// by name only; what is in them needs a listing of its own.
QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The fixed seed gives the same bytes on every run. Such bytes hardly compress, so a part made of
// them takes about its full size in the package, which failedSaveLeavesNothing needs to get past
// its size limit.
std::string noise(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Lowers the file size limit for the life of the object, so that writing fails midway as on
// a full disk.
class FileSizeLimit
{
public:
    // Only the soft limit is lowered. The hard one is carried over from m_saved, because a process
    // without privileges could not raise it again and the destructor would have nothing to go back
    // to.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error that the code being tested can report. This comes before the limit is set, so
        // the signal cannot strike in between.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first and the handler second, so the signal stays ignored for as long as
    // the low limit holds.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// Matches a dot, some text, a dot, sixteen lower-case hex digits and ".tmp", as in
// ".out.docx.0123456789abcdef.tmp". The pattern is anchored at both ends, so finished documents
// such as "out.docx" are not counted.
QStringList temporaryFiles(const QString& folder)
{
    return listing(folder).filter(QRegularExpression(QStringLiteral("^\\..+\\.[0-9a-f]{16}\\.tmp$")));
}

// A save in another process that has begun writing target and waits, mid-write, to be
// killed. Killed at the latest when the object goes.
class Writer
{
public:
    // The pipe is a handshake. The child sends one byte once its data has been handed to
    // AtomicFile, and the parent waits for that byte, so after construction the temporary file is
    // there or writing() is false. If the pipe or the fork fails, m_pid stays -1.
    explicit Writer(const QString& target)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const std::string path = target.toStdString();
        // Both processes hold both ends after the fork, and each closes the one it does not use.
        // The parent has to close its writing end before it reads: otherwise a child that died
        // early would leave the read waiting for ever instead of returning 0.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            // No exception may leave this block, or the child would go on running a second copy of
            // the test program. It ends through _exit, which skips the destructors and exit
            // handlers inherited from the parent.
            try {
                AtomicFile file(path);
                const std::string data(1 << 20, 'x');
                file.write(data.data(), data.size());
                if (::write(ready[1], "1", 1) != 1)
                    ::_exit(1);
                // pause() returns after a handled signal, hence the loop. While it runs, file
                // stays in scope and its destructor is not reached, so the temporary file remains
                // when the process is killed.
                for (;;)
                    ::pause();
            } catch (...) {
                ::_exit(1);
            }
        }
        ::close(ready[1]);
        char c = 0;
        // Anything but one byte means the child ended before it was ready; kill() then collects it
        // and sets m_pid to -1. After a failed fork m_pid is already -1 and the read is skipped.
        if (m_pid > 0 && ::read(ready[0], &c, 1) != 1)
            kill();
        ::close(ready[0]);
    }
    ~Writer() { kill(); }
    // A copy would hold the same process id and signal it a second time, after the first object
    // had already collected it and the system was free to give the number to another process.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Whether its temporary file exists and it is still writing.
    bool writing() const { return m_pid > 0; }
    // SIGKILL cannot be caught, so the child gets no chance to clean up, as in a crash. waitpid
    // returns once the process is gone, and its open files with it, so the next save meets a
    // writer that is truly dead.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // Makes a second call do nothing: the destructor calls kill() again after a test has
        // already done so.
        m_pid = -1;
    }

private:
    // -1 means there is no child: before the fork, after a failed pipe or fork, and once kill() is
    // done.
    pid_t m_pid = -1;
};

// Sets the file mode mask for a scope. umask() returns the mask it replaces, so one call both sets
// the new mask and fills m_saved. The mask belongs to the whole process, so everything created
// within the scope is affected, not just the file under test.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_saved(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

} // namespace

// Each test works in a QTemporaryDir of its own, so the tests share no files and can run in any
// order, and the folder's whole listing can be compared to show that nothing extra was left. Qt
// Test calls a slot ending in _data before its namesake, which then runs once per row.
class tst_DocxSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unchangedPartsAreCopiedRaw();
    void templateIsNeverChanged();
    void fileChangedOnDiskAfterOpen();
    void failedSaveLeavesNothing_data();
    void failedSaveLeavesNothing();
    void replacesExistingFile();
    void kindFollowsExtension_data();
    void kindFollowsExtension();
    void keepsEncodingOfPart();
    void keepsEntryNamesAndTheirEncoding_data();
    void keepsEntryNamesAndTheirEncoding();
    void refusedCheckLeavesTargetAlone();
    void removesTemporaryFilesOfKilledWriters();
    void keepsPermissionsOfReplacedFile_data();
    void keepsPermissionsOfReplacedFile();
    void keepsOwnerOfReplacedFile();
};

// The anchor stands in the body and the footer, so those two parts must change. The header has no
// anchor and must keep its compressed bytes, as must the image, the custom properties and every
// other part of the package.
void tst_DocxSave::unchangedPartsAreCopiedRaw()
{
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.docx"));
    const QString outputPath = dir.filePath(QStringLiteral("out.docx"));
    DocxBuilder()
        .paragraph("<q1>")
        .header("без якорей")
        .footer("<q1>")
        .part("word/media/image1.png", noise(50000))
        .part("docProps/custom.xml", std::string(3000, 'x'))
        .save(templatePath.toStdString());
    WordApplication word;
    word.open(templatePath.toStdString());
    word.replaceAll("<q1>", "значение");
    word.saveAs(outputPath.toStdString());

    const DocxPackage before(templatePath);
    const DocxPackage after(outputPath);
    QVERIFY(after.valid());
    QCOMPARE(after.names(), before.names());
    for (const std::string& name : before.names()) {
        const bool changed = name == "word/document.xml" || name == "word/footer1.xml";
        // Raw equality and the expected change must be opposites. For word/footer1.xml changed is
        // true, so the bytes have to differ; for the header it is false, so they have to be equal.
        // A part rewritten without need fails here even if its text is the same.
        QVERIFY2((after.raw(name) == before.raw(name)) != changed, name.c_str());
    }
    QCOMPARE(after.text("word/document.xml"), QStringLiteral("значение\n"));
    QCOMPARE(after.text("word/footer1.xml"), QStringLiteral("значение\n"));
}

void tst_DocxSave::templateIsNeverChanged()
{
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.docx"));
    DocxBuilder().paragraph("<q1>").save(templatePath.toStdString());
    const QByteArray original = contents(templatePath);
    // The time shows a rewrite that the bytes would hide, namely one that puts back the same
    // content.
    const QDateTime modified = QFileInfo(templatePath).lastModified();

    WordApplication word;
    word.open(templatePath.toStdString());
    word.replaceAll("<q1>", "value");
    word.saveAs(dir.filePath(QStringLiteral("out.docx")).toStdString());
    // Saving the filled document over its own template is refused.
    try {
        word.saveAs(templatePath.toStdString());
        QFAIL("the template was overwritten");
    } catch (const EngineError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(templatePath), e.what());
    }
    // The document is closed before the comparisons, so that whatever quit() does is covered by
    // them too.
    word.quit();
    QCOMPARE(contents(templatePath), original);
    QCOMPARE(QFileInfo(templatePath).lastModified(), modified);
    // Exactly two names: the refused save has left no temporary file beside the template.
    QCOMPARE(listing(dir.path()), (QStringList{QStringLiteral("out.docx"), QStringLiteral("t.docx")}));
}

void tst_DocxSave::fileChangedOnDiskAfterOpen()
{
    // The document is read whole at open: a template rewritten meanwhile does not leak into
    // the saved document.
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.docx"));
    DocxBuilder().paragraph("<q1>").part("word/media/image1.png", noise(20000)).save(templatePath.toStdString());
    // Taken before the file is overwritten, since afterwards nothing on disk holds the image's
    // original bytes.
    const DocxPackage original(templatePath);
    WordApplication word;
    word.open(templatePath.toStdString());
    {
        // ReadWrite does not truncate, so the file is overwritten in place at its old size. Code
        // that still had the file open or mapped would now read "Z" bytes, which a new file put
        // under the same name would not show.
        QFile file(templatePath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(static_cast<int>(file.size()), 'Z'));
    }
    word.replaceAll("<q1>", "value");
    const QString outputPath = dir.filePath(QStringLiteral("out.docx"));
    word.saveAs(outputPath.toStdString());
    const DocxPackage after(outputPath);
    QVERIFY(after.valid());
    QCOMPARE(after.text("word/document.xml"), QStringLiteral("value\n"));
    QCOMPARE(after.raw("word/media/image1.png"), original.raw("word/media/image1.png"));
}

void tst_DocxSave::failedSaveLeavesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    // The folder has a random name on each run, so the expected reason holds only the end of the
    // quoted path. The full target path is checked separately.
    QTest::newRow("folder missing") << "missing/out.docx" << QStringLiteral("/missing» не найдена");
    QTest::newRow("folder is a file") << "file.txt/out.docx" << QStringLiteral("/file.txt» не найдена");
    QTest::newRow("target is a folder") << "folder" << QStringLiteral("не удаётся заменить файл: это папка, а не файл");
    QTest::newRow("read-only folder") << "readonly/out.docx" << QStringLiteral("нет прав доступа");
    // The one row that runs under FileSizeLimit. Its target already has content, so it also checks
    // that a failed save leaves the previous document as it was.
    QTest::newRow("write fails midway over an existing file") << "existing.docx" << QStringLiteral("ошибка записи");
}

void tst_DocxSave::failedSaveLeavesNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.docx"));
    // 200000 bytes that hardly compress take the output well past the limit of 100000, so the
    // failure comes while the package is being written. The template itself is saved before the
    // limit is in force.
    DocxBuilder().paragraph("<q1>").part("word/media/image1.png", noise(200000)).save(templatePath.toStdString());
    QFile(dir.filePath(QStringLiteral("file.txt"))).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    QDir(dir.path()).mkdir(QStringLiteral("readonly"));
    // The owner may list and enter the folder but may not create files in it. Root is not held
    // back by these bits, hence the skip below.
    QFile::setPermissions(dir.filePath(QStringLiteral("readonly")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        QFile existing(dir.filePath(QStringLiteral("existing.docx")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the previous document");
    }
    if (target.startsWith(QLatin1String("readonly")) && ::geteuid() == 0)
        QSKIP("root writes into read-only folders");
    // Taken once all the files and folders are in place, so any difference after the save comes
    // from the save.
    const QStringList before = listing(dir.path());
    const QByteArray existingBefore = contents(dir.filePath(QStringLiteral("existing.docx")));

    WordApplication word;
    word.open(templatePath.toStdString());
    word.replaceAll("<q1>", "value");
    const QString path = dir.filePath(target);
    try {
        // Declared inside the try block, so the limit is lifted as the exception leaves it, before
        // the checks below run. The other rows hold a null pointer and write without a limit.
        const std::unique_ptr<FileSizeLimit> limit(target == QLatin1String("existing.docx") ? new FileSizeLimit(100000) : nullptr);
        word.saveAs(path.toStdString());
        QFAIL("the document was saved");
    } catch (const EngineError& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
        // In the user's words: the system's English stays out.
        QVERIFY2(!vormid::test::hasEnglishPhrase(message), qPrintable(message));
    }
    QCOMPARE(listing(dir.path()), before);
    QVERIFY(listing(dir.filePath(QStringLiteral("folder"))).isEmpty());
    QVERIFY(listing(dir.filePath(QStringLiteral("readonly"))).isEmpty());
    QCOMPARE(contents(dir.filePath(QStringLiteral("existing.docx"))), existingBefore);
    // Nothing saved, nothing to show.
    QVERIFY_THROWS_EXCEPTION(EngineError, word.setVisible());
}

// The target holds three bytes that are no package, so the save has to replace the file without
// needing to understand it. The listing at the end shows that neither a temporary file nor a
// backup stays behind.
void tst_DocxSave::replacesExistingFile()
{
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.docx"));
    const QString outputPath = dir.filePath(QStringLiteral("out.docx"));
    DocxBuilder().paragraph("<q1>").save(templatePath.toStdString());
    QFile old(outputPath);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    WordApplication word;
    word.open(templatePath.toStdString());
    word.replaceAll("<q1>", "new");
    word.saveAs(outputPath.toStdString());
    QCOMPARE(DocxPackage(outputPath).text("word/document.xml"), QStringLiteral("new\n"));
    QCOMPARE(listing(dir.path()), (QStringList{QStringLiteral("out.docx"), QStringLiteral("t.docx")}));
}

void tst_DocxSave::kindFollowsExtension_data()
{
    QTest::addColumn<bool>("fromTemplate");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("type");
    const QString document = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    const QString dotx = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
    // The extension decides, in either letter case: .docx gives a document and .dotx a template.
    // Any other extension keeps the kind that was opened, so the template saved as out.bin stays a
    // template.
    QTest::newRow("template saved as .docx") << true << "out.docx" << document;
    QTest::newRow("template saved as .DOCX") << true << "out.DOCX" << document;
    QTest::newRow("document saved as .dotx") << false << "out.dotx" << dotx;
    QTest::newRow("document saved as .docx") << false << "out.docx" << document;
    QTest::newRow("template saved under another extension") << true << "out.bin" << dotx;
}

void tst_DocxSave::kindFollowsExtension()
{
    QFETCH(bool, fromTemplate);
    QFETCH(QString, target);
    QFETCH(QString, type);
    QTemporaryDir dir;
    // The file is called t.dotx in every row, while asTemplate sets its kind. In the rows with
    // false, a document is opened under a template's name.
    const QString templatePath = dir.filePath(QStringLiteral("t.dotx"));
    DocxBuilder().paragraph("<q1>").asTemplate(fromTemplate).save(templatePath.toStdString());
    WordApplication word;
    word.open(templatePath.toStdString());
    word.replaceAll("<q1>", "v");
    word.saveAs(dir.filePath(target).toStdString());
    const DocxPackage saved(dir.filePath(target));
    // The closing quote is part of the search, so a longer content type that merely begins with
    // the expected one does not pass.
    QVERIFY(QString::fromStdString(saved.entry("[Content_Types].xml"))
                .contains(QStringLiteral("PartName=\"/word/document.xml\" ContentType=\"") + type + QLatin1Char('"')));
    QCOMPARE(DocxDocument::open(dir.filePath(target).toStdString())->isTemplate(), type.contains(QLatin1String("template")));
}

void tst_DocxSave::keepsEncodingOfPart()
{
    // A part in UTF-16 (allowed in a package) is written back in UTF-16.
    const QString xml = QString::fromStdString(DocxBuilder().paragraph("Ключ <q1>").documentXml())
                            .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    // The length is given because these two bytes are the little-endian byte order mark. QString
    // hands out its units in the machine's own order, which fits this mark on a little-endian
    // machine.
    QByteArray utf16("\xFF\xFE", 2);
    // size() counts 16-bit units, so the number of bytes is twice that.
    utf16.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    const std::string bytes = DocxBuilder().paragraph("x").part("word/document.xml", utf16.toStdString()).build();
    auto document = DocxDocument::fromBytes(bytes, "utf16.docx");
    QCOMPARE(document->replaceAll("<Q1>", "значение"), std::size_t{1});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    document->saveAs(path.toStdString());
    const std::string saved = DocxPackage(path).entry("word/document.xml");
    QVERIFY(saved.compare(0, 2, "\xFF\xFE") == 0);
    // Skips the two bytes of the mark and counts the rest in units of two bytes.
    QVERIFY(QString::fromUtf16(reinterpret_cast<const char16_t*>(saved.data() + 2), (saved.size() - 2) / 2)
                .contains(QStringLiteral("Ключ значение")));
    QCOMPARE(DocxDocument::open(path.toStdString())->anchors().size(), std::size_t{0});
}

void tst_DocxSave::keepsEntryNamesAndTheirEncoding_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("utf8");
    // As a Russian DOS or Windows zip tool stores "рисунок": in CP866, not marked as UTF-8.
    QTest::newRow("CP866 name") << QByteArray("word/media/\xE0\xA8\xE1\xE3\xAD\xAE\xAA.png") << false;
    QTest::newRow("UTF-8 name") << QByteArray("word/media/рисунок.png") << true;
}

void tst_DocxSave::keepsEntryNamesAndTheirEncoding()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, utf8);
    // The package is taken apart and zipped again by the test, so that the name's bytes and its
    // flag are set here and not by DocxBuilder.
    const DocxPackage built = DocxPackage::fromBytes(DocxBuilder().paragraph("<q1>").build());
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& entry : built.names())
        entries.emplace_back(entry, built.entry(entry));
    entries.emplace_back(name.toStdString(), noise(5000));
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.docx"));
    const QString outputPath = dir.filePath(QStringLiteral("out.docx"));
    {
        QFile file(templatePath);
        const std::string bytes = DocxPackage::zip(entries, true, utf8);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    WordApplication word;
    word.open(templatePath.toStdString());
    word.replaceAll("<q1>", "value");
    word.saveAs(outputPath.toStdString());

    // The engine reads what it wrote, and so does libzip, strictly.
    QCOMPARE(DocxDocument::open(outputPath.toStdString())->anchors(), (std::map<unsigned, std::size_t>{}));
    const DocxPackage saved(outputPath);
    QVERIFY(saved.valid());
    QCOMPARE(saved.text("word/document.xml"), QStringLiteral("value\n"));
    // The raw file is searched, since a zip library could convert the name while reading it and
    // hide a change.
    const QByteArray bytes = contents(outputPath);
    int headers = 0;
    // The name follows a fixed part of 30 bytes in a local header and of 46 bytes in the central
    // directory, so the signature is looked for that far back. A hit with neither signature before
    // it fails the test.
    for (qsizetype at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1)) {
        // The name's bytes as they were, and the UTF-8 flag (bit 11 of the general-purpose
        // flags) as it was, in the local header and in the central directory.
        const bool central = at >= 46 && bytes.mid(at - 46, 4) == QByteArray("PK\x01\x02");
        const bool local = at >= 30 && bytes.mid(at - 30, 4) == QByteArray("PK\x03\x04");
        QVERIFY(central || local);
        // The flags start at byte 8 of a central entry and byte 6 of a local header, low byte
        // first. Bit 11 is therefore bit 3 of the second byte, which is 0x08.
        const qsizetype flags = central ? at - 46 + 8 : at - 30 + 6;
        QCOMPARE(bool(static_cast<unsigned char>(bytes[flags + 1]) & 0x08), utf8);
        ++headers;
    }
    QCOMPARE(headers, 2);
}

void tst_DocxSave::refusedCheckLeavesTargetAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    AtomicFile::writeFile(path.toStdString(), "old", 3);
    const QStringList before = listing(dir.path());
    // file is still alive when the folder is listed, so the temporary file must have been removed
    // by the refused prepare() itself and not by the destructor.
    AtomicFile file(path.toStdString());
    file.write("new", 3);
    QVERIFY_THROWS_EXCEPTION(EngineError, file.prepare([](const std::filesystem::path&) { throw EngineError("не то"); }));
    QCOMPARE(contents(path), QByteArray("old"));
    QCOMPARE(listing(dir.path()), before);
}

void tst_DocxSave::removesTemporaryFilesOfKilledWriters()
{
    QTemporaryDir dir;
    Writer killed(dir.filePath(QStringLiteral("первый.docx")));
    Writer writing(dir.filePath(QStringLiteral("второй.docx")));
    // Without this check, a writer that never started would look like one whose file had been
    // cleaned up.
    QVERIFY(killed.writing() && writing.writing());
    QCOMPARE(temporaryFiles(dir.path()).size(), 2);
    killed.kill();

    // The next save in the folder removes what the killed writer left, and only that.
    DocxBuilder().paragraph("x").save(dir.filePath(QStringLiteral("третий.docx")).toStdString());
    const QStringList left = temporaryFiles(dir.path());
    QCOMPARE(left.size(), 1);
    // The name left over contains the target of the writer that is still alive. Removing it would
    // pull the file away from under a save in progress.
    QVERIFY(left.front().startsWith(QStringLiteral(".второй.docx.")));
    writing.kill();
    DocxBuilder().paragraph("x").save(dir.filePath(QStringLiteral("третий.docx")).toStdString());
    QCOMPARE(temporaryFiles(dir.path()), QStringList());
}

void tst_DocxSave::keepsPermissionsOfReplacedFile_data()
{
    QTest::addColumn<int>("existing"); // mode of the file replaced; -1: none
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("replaced file of mode 0600") << 0600 << 022 << 0600;
    // The umask does not cut the mode of a replaced file: applied to 0664, a mask of 077 would
    // leave 0600, and the row expects 0664.
    QTest::newRow("replaced file of mode 0664, umask 077") << 0664 << 077 << 0664;
    // A new file gets 0666 without the bits of the mask: 022 leaves 0644, and 027 in the next row
    // leaves 0640.
    QTest::newRow("new file, umask 022") << -1 << 022 << 0644;
    QTest::newRow("new file, umask 027") << -1 << 027 << 0640;
}

void tst_DocxSave::keepsPermissionsOfReplacedFile()
{
    QFETCH(int, existing);
    QFETCH(int, mask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.docx"));
    const QString outputPath = dir.filePath(QStringLiteral("out.docx"));
    DocxBuilder().paragraph("<q1>").save(templatePath.toStdString());
    if (existing >= 0) {
        AtomicFile::writeFile(outputPath.toStdString(), "old", 3);
        // chmod is not subject to the umask, so the file has exactly the row's mode whatever mask
        // the test was started with.
        QCOMPARE(::chmod(QFile::encodeName(outputPath).constData(), static_cast<mode_t>(existing)), 0);
    }
    {
        const Umask umask(static_cast<mode_t>(mask));
        WordApplication word;
        word.open(templatePath.toStdString());
        word.replaceAll("<q1>", "value");
        word.saveAs(outputPath.toStdString());
    }
    struct stat info{};
    QCOMPARE(::stat(QFile::encodeName(outputPath).constData(), &info), 0);
    // Drops the file type from st_mode and keeps the permissions together with the set-user,
    // set-group and sticky bits, so an unexpected one of those would show as well.
    QCOMPARE(static_cast<int>(info.st_mode & 07777), mode);
}

void tst_DocxSave::keepsOwnerOfReplacedFile()
{
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another owner");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    const QByteArray encoded = QFile::encodeName(path);
    AtomicFile::writeFile(path.toStdString(), "old", 3);
    // The two ids differ, so an owner and group swapped by mistake would be noticed. chown takes
    // plain numbers and needs no accounts with these ids.
    QCOMPARE(::chown(encoded.constData(), 4321, 4322), 0);
    DocxBuilder().paragraph("x").save(path.toStdString());
    struct stat info{};
    QCOMPARE(::stat(encoded.constData(), &info), 0);
    QCOMPARE(info.st_uid, uid_t(4321));
    QCOMPARE(info.st_gid, gid_t(4322));
}

QTEST_GUILESS_MAIN(tst_DocxSave)
#include "tst_DocxSave.moc"
