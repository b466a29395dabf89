#pragma once

// A main window and its registration window over a fresh working directory: the database,
// the template folder and a source document in a temporary folder; the dialogs and message
// boxes replaced. Helpers drive the category editor as a user would, by clicking the
// buttons of the last block.

#include "app/Controls.h"
#include "app/TForm1.h"
#include "docx/DocxBuilder.h"
#include "registration/TForm2.h"
#include "templates/PathRules.h"
#include "templates/Settings.h"
#include "util/FakeSeams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vormid::test {

class RegistrationFixture
{
public:
    // templateFolder: the text of the template folder setting; "-" for a folder made inside
    // the temporary directory, empty for none.
    explicit RegistrationFixture(const QString& templateFolder = QStringLiteral("-"))
    {
        folder = templateFolder == QLatin1String("-") ? dir.filePath(QStringLiteral("Шаблоны")) : templateFolder;
        if (templateFolder == QLatin1String("-"))
            QDir().mkpath(folder);
        if (!folder.isEmpty())
            templates::writeSettingLine(dir.filePath(templates::templateFolderSettingFile()), folder);
        source = dir.filePath(QStringLiteral("Исходный документ.docx"));
        engine::DocxBuilder().paragraph("<q1>|<q2>|<q3>").save(templates::toFsPath(source));
        form1 = std::make_unique<TForm1>(dir.path());
        form2 = std::make_unique<TForm2>(*form1);
        form1->setForms(form2.get(), nullptr);
    }

    ~RegistrationFixture()
    {
        form1->setForms(nullptr, nullptr);
        form2.reset();
        form1.reset();
    }

    template <class Control = QWidget>
    Control* control(const char* name) const
    {
        auto* found = form2->findChild<Control*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // The category blocks, top to bottom.
    QList<ui::Panel*> blocks() const
    {
        QList<ui::Panel*> found;
        for (QObject* child : control("P_cat")->children()) {
            if (auto* block = qobject_cast<ui::Panel*>(child))
                found.append(block);
        }
        return found;
    }

    ui::Panel* lastBlock() const { return blocks().isEmpty() ? nullptr : blocks().last(); }

    static QPushButton* button(QWidget* block, const char* name)
    {
        return block->findChild<QPushButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }

    static QList<QLineEdit*> fieldEdits(QWidget* block)
    {
        QList<QLineEdit*> found;
        for (QLineEdit* edit : block->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
            if (ui::tagOf(edit) == 300)
                found.append(edit);
        }
        return found;
    }

    // Presses a button of the last block; false when the block has no such button.
    bool press(const char* name) const
    {
        QPushButton* pressed = button(lastBlock(), name);
        if (!pressed)
            return false;
        pressed->click();
        return true;
    }

    // "Создать категорию" and the category's name typed.
    void startCategory(const QString& name) const
    {
        press("create_category");
        lastBlock()->findChild<QLineEdit*>(QStringLiteral("ed_name_category"))->setText(name);
    }

    // "Добавить поле" and the new field's name typed.
    void addField(const QString& name) const
    {
        press("add_pole");
        fieldEdits(lastBlock()).last()->setText(name);
    }

    void addCategory(const QString& name, const QStringList& fields) const
    {
        startCategory(name);
        for (const QString& field : fields)
            addField(field);
        press("exit_category");
    }

    // Name, description, one finished category with a field for each anchor of the source
    // document, and the document loaded: ready for "Создать".
    void fillIn(const QString& name, const QString& description = QStringLiteral("Описание")) const
    {
        control<QLineEdit>("Ed_naz")->setText(name);
        control<QPlainTextEdit>("M_opis")->setPlainText(description);
        addCategory(QStringLiteral("Категория"), {QStringLiteral("Поле 1"), QStringLiteral("Поле 2"), QStringLiteral("Поле 3")});
        load(source);
    }

    void load(const QString& path) const
    {
        control<QLineEdit>("Ed_way")->setText(path);
        control<QPushButton>("Bt_podg")->click();
    }

    static void deleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    FakeSeams seams;
    QTemporaryDir dir;
    QString folder;
    QString source;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
};

} // namespace vormid::test
