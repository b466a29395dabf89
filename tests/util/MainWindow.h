#pragma once

// The main window over a test's working directory, and its catalogue's entries as a user
// finds them: the list holds every template, and panels show those that can be seen.

#include "app/Controls.h"
#include "app/TForm1.h"
#include "catalogue/CatalogueList.h"
#include "util/TemplateWorkspace.h"

#include <QLabel>
#include <QList>
#include <QScrollBar>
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

inline catalogue::CatalogueList& catalogueList(const QWidget& form)
{
    return *form.findChild<catalogue::CatalogueList*>();
}

// The entries' panels on the catalogue page, top to bottom: those that can be seen.
inline QList<QWidget*> catalogueEntries(const QWidget& form)
{
    QList<QWidget*> found;
    for (ui::Panel* entry : ui::childrenOfKind<ui::Panel>(form.findChild<QWidget*>(QStringLiteral("P_examp_act"))))
        found << entry;
    return found;
}

// Entry k of the list (from 0), scrolled into view when it cannot be seen whole.
inline QWidget* catalogueEntry(const QWidget& form, int k)
{
    auto* bar = form.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    bar->setValue(catalogue::scrollToShow(k, bar->value(), bar->maximum()));
    return catalogueList(form).entryWidget(k);
}

// The names of the catalogue's entries, top to bottom, seen or not.
inline QStringList catalogueEntryNames(const QWidget& form)
{
    const catalogue::CatalogueList& list = catalogueList(form);
    QStringList names;
    for (int k = 0; k < list.count(); ++k)
        names << list.row(k).name;
    return names;
}

} // namespace vormid::test
