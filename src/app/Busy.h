#pragma once

// Long work (LibreOffice, the print service) done outside the user-interface thread, with a
// small modal window that says what is going on: the program keeps drawing itself, and the
// user cannot start anything else or close a window half-way.

#include <QEventLoop>
#include <QString>

#include <functional>

class QWidget;

namespace vormid::ui {

// Runs work in a thread of its own while this thread goes on handling events (flags says
// which), and waits until it ends; an exception that leaves work is thrown here. The loop
// also ends when the application is told to quit: the work is let finish. work must touch no
// widgets.
void runAside(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Runs work in a thread of its own and waits for it with a modal busy window over parent
// that has no button and cannot be closed; an exception that leaves work is thrown here.
// work must touch no widgets.
void runBusy(QWidget* parent, const QString& text, const std::function<void()>& work);

} // namespace vormid::ui
