#pragma once

#include "templates/WarmOffice.h"

#include <QApplication>

namespace vormid::ui {

// The application object. Every handler is already guarded; should an exception still
// leave an event handler, it is shown to the user here and the program goes on. While it
// lives, the program keeps one LibreOffice running after its first PDF or print, for the
// ones after it; it is stopped with the object, at the program's end.
class VormidApplication : public QApplication
{
    Q_OBJECT
public:
    VormidApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    templates::WarmOffice m_office;
};

} // namespace vormid::ui
