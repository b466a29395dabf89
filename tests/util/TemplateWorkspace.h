#pragma once

// A working directory for one test: the database with the templates the test puts there,
// the settings files, and a template folder with its "Стандартный пакет" subfolder.

#include "store/TemplateStore.h"
#include "templates/PathRules.h"
#include "templates/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace vormid::test {

// The second name an older version of the program gave a new template's document while it
// added it: "<folder>/.<file>.adding". What such an addition left when it died is cleared by
// the next change.
inline QString olderPendingPath(const QString& document)
{
    const QFileInfo info(document);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".adding");
}

struct TemplateSpec
{
    QString name;
    QString description;
    QString kind = store::clientKind();
};

class TemplateWorkspace
{
public:
    TemplateWorkspace()
    {
        QVERIFY2(m_dir.isValid(), "no temporary folder");
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString databasePath() const { return filePath(store::defaultDatabaseName()); }

    // The template folder (created on first use) and its standard subfolder.
    QString templateFolder() const
    {
        const QString folder = filePath(QStringLiteral("шаблоны"));
        QDir().mkpath(templates::standardPackage(folder));
        return folder;
    }

    void addTemplates(const QList<TemplateSpec>& specs) const
    {
        store::TemplateStore store(databasePath());
        for (const TemplateSpec& t : specs)
            store.add_template_of_kind(t.name, t.description, t.kind);
    }

    // n client templates named "Шаблон 0", "Шаблон 1", ...
    void addNumbered(int n) const
    {
        QList<TemplateSpec> specs;
        for (int i = 0; i < n; ++i)
            specs.append({QStringLiteral("Шаблон %1").arg(i), QStringLiteral("Описание %1").arg(i)});
        addTemplates(specs);
    }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    QByteArray readFile(const QString& name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // way.txt names the template folder.
    void chooseTemplateFolder() const
    {
        templates::writeSettingLine(filePath(templates::templateFolderSettingFile()), templateFolder());
    }

private:
    QTemporaryDir m_dir;
};

} // namespace vormid::test
