#pragma once

// A workspace for the tests of document generation: a temporary working directory with
// its database, a template folder and a document folder named in the settings files, and
// the main window and the filling window over them.

#include "app/Controls.h"
#include "app/TForm1.h"
#include "generation/TForm3.h"
#include "util/FakeSeams.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QLineEdit;
class QPushButton;

namespace vormid::engine {
class DocxBuilder;
}

namespace vormid::test {

struct Category
{
    QString name;
    QStringList fields;
    QStringList types = {}; // type_pole of each field; none: "Текст"
    bool repeating = false;
};

class GenerationFixture
{
public:
    GenerationFixture();
    ~GenerationFixture();

    QString root() const { return m_dir.path(); }
    QString templates() const;
    QString documents() const;
    // Replace a setting before the windows exist (the first use of form1() or form3()).
    void setSettings(const QString& templateFolder, const QString& documentFolder);

    TForm1& form1();
    TForm3& form3();
    FakeSeams& seams() { return m_seams; }

    void addTemplate(const QString& name, const QString& kind, const QList<Category>& categories = {});
    // A client template with its document in the template folder.
    void addClientTemplate(const QString& name, const QList<Category>& categories,
                           const engine::DocxBuilder& document);

    // A catalogue entry as the main window builds it: a panel with the name label (tag 1001)
    // and the "Формировать" button, which is returned.
    QPushButton* makeEntry(const QString& name);

    // Opens the filling window of a template as "Формировать" does, but without a nested
    // event loop.
    void showFillingWindow(const QString& name);

    // The filling window's parts, found as a user sees them.
    QList<ui::Panel*> blocks();
    QList<QLineEdit*> fieldEdits();
    template <class T>
    T* control(const char* name) { return form3().findChild<T*>(QLatin1String(name)); }
    void click(const char* buttonName);

private:
    void createWindows();

    FakeSeams m_seams;
    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_entries;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm3> m_form3;
};

} // namespace vormid::test
