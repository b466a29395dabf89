#pragma once

// The main of a test of the windows: the application object and its start-up are the
// program's own (style, font, Qt's Russian texts), so a test sees what a user sees.

#include "app/Startup.h"
#include "app/VormidApplication.h"

#include <QTest>

#define VORMID_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char* argv[])                                                                   \
    {                                                                                                  \
        vormid::ui::VormidApplication app(argc, argv);                                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
        vormid::ui::setUpApplication(app);                                                             \
        TestObject test;                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                     \
        return QTest::qExec(&test, argc, argv);                                                        \
    }
