// Renaming a template without a window: names that are the same as the store compares them,
// and a standard folder that leads outside the template folder. The window's renaming, with
// its refusals and failures, is tested with the catalogue.

#include "util/TemplateWorkspace.h"

#include "store/TemplateStore.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/TemplateRename.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <stdexcept>

using namespace vormid;

namespace {

// Two templates with their documents: a client one and a standard one.
class Fixture
{
public:
    Fixture()
    {
        workspace.addTemplates({{"Акт", "Сверка", store::clientKind()}, {"Приказ", "Кадры", store::standardKind()}});
        write(templates::templateDocumentPath(folder(), store::clientKind(), QStringLiteral("Акт")), "act");
        write(templates::templateDocumentPath(folder(), store::standardKind(), QStringLiteral("Приказ")), "standard");
    }

    QString folder() const { return workspace.templateFolder(); }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList storedNames() const
    {
        QStringList names;
        for (const store::TemplateRow& row : store.list_templates(store::TemplateFilter::all()))
            names << row.name;
        return names;
    }

    test::TemplateWorkspace workspace;
    mutable store::TemplateStore store{workspace.databasePath()};
};

} // namespace

class tst_TemplateRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameNameInAnotherNormalForm();
    void standardFolderLinkedOutsideIsNotWrittenThrough();
};

void tst_TemplateRename::sameNameInAnotherNormalForm()
{
    Fixture f;
    const QString composed = QStringLiteral("Ёлка");         // "Ё" as one character
    const QString decomposed = QStringLiteral("Е\u0308лка"); // "Е" and a combining diaeresis
    f.workspace.addTemplates({{composed, QString(), store::clientKind()}});
    f.write(templates::templateDocumentPath(f.folder(), store::clientKind(), composed), "tree");

    // The same template's name, written otherwise: renamed, file and all.
    templates::renameTemplate(f.store, f.folder(), composed, decomposed);
    QCOMPARE(f.storedNames(), (QStringList{"Акт", "Приказ", decomposed}));
    QCOMPARE(f.read(templates::templateDocumentPath(f.folder(), store::clientKind(), decomposed)), QByteArray("tree"));
    // Another template's name, written otherwise, is still that template's.
    try {
        templates::renameTemplate(f.store, f.folder(), QStringLiteral("Акт"), composed);
        QFAIL("a name in use was taken");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), templates::duplicateNameMessage());
    }
}

void tst_TemplateRename::standardFolderLinkedOutsideIsNotWrittenThrough()
{
    Fixture f;
    // "Стандартный пакет" is a link to a folder beside the template folder.
    const QString package = templates::standardPackage(f.folder());
    const QString outside = f.workspace.filePath(QStringLiteral("чужая папка"));
    QVERIFY(QDir().rename(package, outside));
    QVERIFY(QFile::link(outside, package));

    try {
        templates::renameTemplate(f.store, f.folder(), QStringLiteral("Приказ"), QStringLiteral("Приказ 2"));
        QFAIL("renamed through the link");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("ведёт за пределы папки")), e.what());
    }
    QCOMPARE(f.storedNames(), (QStringList{"Акт", "Приказ"}));
    QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("Приказ.docx")});
}

QTEST_GUILESS_MAIN(tst_TemplateRename)
#include "tst_TemplateRename.moc"
