#pragma once

// The main window over a test's working directory.

#include "app/TForm1.h"
#include "util/TemplateWorkspace.h"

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

} // namespace vormid::test
