#pragma once

#include <QApplication>

namespace vormid::ui {

// The application object. Every handler is already guarded; should an exception still
// leave an event handler, it is shown to the user here and the program goes on.
class VormidApplication : public QApplication
{
    Q_OBJECT
public:
    VormidApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vormid::ui
