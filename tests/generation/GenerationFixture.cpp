/*
 * Builds the temporary workspace in which the generation tests drive the real windows. The
 * constructor makes the folders and writes the setting files, and the windows come into being on
 * the first call of form1() or form3(). Templates are added through the main window's own store,
 * so addTemplate() counts as such a first call, and setSettings() must come before it. The lookups
 * of blocks, edits and buttons go through form3() and so create the windows too.
 */
#include "generation/GenerationFixture.h"

#include "app/Controls.h"
#include "app/TForm1.h"
#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/PathRules.h"
#include "templates/Settings.h"
#include "util/DocxPackage.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace vormid::test {

GenerationFixture::GenerationFixture()
    : m_entries(std::make_unique<QWidget>())
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    QDir().mkpath(templates::standardPackage(templates()));
    QDir().mkpath(documents());
    setSettings(templates(), documents());
}

GenerationFixture::~GenerationFixture()
{
    // The filling window goes first: it refers to the main window.
    m_form3.reset();
    m_form1.reset();
}

QString GenerationFixture::templates() const
{
    return root() + QStringLiteral("/templates");
}

QString GenerationFixture::documents() const
{
    return root() + QStringLiteral("/documents");
}

void GenerationFixture::setSettings(const QString& templateFolder, const QString& documentFolder)
{
    // Once the main window exists, a changed file would no longer match what the window has read,
    // so a late call throws.
    if (m_form1)
        throw std::logic_error("settings are read when the main window is created");
    templates::writeSettingLine(QDir(root()).filePath(templates::templateFolderSettingFile()), templateFolder);
    templates::writeSettingLine(QDir(root()).filePath(templates::documentFolderSettingFile()), documentFolder);
}

void GenerationFixture::createWindows()
{
    if (m_form1)
        return;
    m_form1 = std::make_unique<TForm1>(root());
    // The filling window takes a reference to the main window, so the main window is made first.
    // It then gets a plain pointer back, while the fixture keeps ownership of both.
    m_form3 = std::make_unique<TForm3>(*m_form1);
    m_form1->setForms(nullptr, m_form3.get());
}

TForm1& GenerationFixture::form1()
{
    createWindows();
    return *m_form1;
}

TForm3& GenerationFixture::form3()
{
    createWindows();
    return *m_form3;
}

void GenerationFixture::addTemplate(const QString& name, const QString& kind, const QList<Category>& categories)
{
    store::TemplateStore& store = form1().store();
    const qint64 key = store.add_template_of_kind(name, QStringLiteral("описание"), kind);
    for (const Category& category : categories) {
        const qint64 categoryKey = store.add_category(key, category.name);
        // A type list shorter than the field list is allowed: with two fields and one type,
        // value(1, …) falls back to "Текст".
        for (qsizetype f = 0; f < category.fields.size(); ++f)
            store.add_field_of_type(categoryKey, category.fields[f], category.types.value(f, QStringLiteral("Текст")));
        if (category.repeating)
            store.mark_repeating(categoryKey);
    }
}

void GenerationFixture::addClientTemplate(const QString& name, const QList<Category>& categories,
                                          const engine::DocxBuilder& document)
{
    addTemplate(name, store::clientKind(), categories);
    // The path is built from the same kind and name as the record, so the document belongs to the
    // template just added.
    document.save(templates::toFsPath(templates::templateDocumentPath(templates(), store::clientKind(), name)));
}

QPushButton* GenerationFixture::makeEntry(const QString& name)
{
    // The panel belongs to m_entries, so the returned button lives as long as the fixture.
    auto* entry = new ui::Panel(m_entries.get());
    auto* label = new QLabel(name, entry);
    ui::setTag(label, 1001);
    auto* description = new QLabel(QStringLiteral("описание"), entry);
    ui::setTag(description, 1000);
    return new QPushButton(QStringLiteral("Формировать"), entry);
}

void GenerationFixture::showFillingWindow(const QString& name)
{
    form3().setDoc(name);
    form3().setTemplateName(name);
    form3().show();
}

QList<ui::Panel*> GenerationFixture::blocks()
{
    QList<ui::Panel*> result;
    // Takes direct children and skips those that are not panels; the positions in this list are
    // the block numbers the tests use.
    for (QObject* child : control<QWidget>("P_osn")->children()) {
        if (auto* block = qobject_cast<ui::Panel*>(child))
            result.append(block);
    }
    return result;
}

QList<QLineEdit*> GenerationFixture::fieldEdits()
{
    QList<QLineEdit*> result;
    for (ui::Panel* block : blocks()) {
        for (QObject* child : block->children()) {
            if (auto* edit = qobject_cast<QLineEdit*>(child))
                result.append(edit);
        }
    }
    return result;
}

void GenerationFixture::click(const char* buttonName)
{
    QPushButton* button = control<QPushButton>(buttonName);
    // A misspelt name stops the test here instead of passing a null widget to mouseClick().
    if (!button)
        throw std::logic_error(std::string("no button ") + buttonName);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace vormid::test
