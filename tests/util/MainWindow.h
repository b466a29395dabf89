#pragma once

// The main window over a test's working directory.

#include "app/Controls.h"
#include "app/TForm1.h"
#include "util/TemplateWorkspace.h"

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTest>

#include <memory>

namespace vormid::test {

// The main window over workspace, shown and exposed.
inline std::unique_ptr<TForm1> openMainWindow(const TemplateWorkspace& workspace)
{
    auto form = std::make_unique<TForm1>(workspace.path());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("main window not exposed");
    return form;
}

// The catalogue's entries on its page, top to bottom.
inline QList<QWidget*> catalogueEntries(const QWidget& form)
{
    QList<QWidget*> found;
    for (ui::Panel* entry : ui::childrenOfKind<ui::Panel>(form.findChild<QWidget*>(QStringLiteral("P_examp_act"))))
        found << entry;
    return found;
}

// The names the catalogue's entries show, top to bottom.
inline QStringList catalogueEntryNames(const QWidget& form)
{
    QStringList names;
    for (QWidget* entry : catalogueEntries(form)) {
        for (QLabel* label : ui::childrenOfKind<QLabel>(entry)) {
            if (ui::tagOf(label) == ui::kNameTag)
                names << label->text();
        }
    }
    return names;
}

} // namespace vormid::test
