#pragma once

// Long work (LibreOffice, the print service) done outside the user-interface thread, with a
// small modal window that says what is going on: the program keeps drawing itself, and the
// user cannot start anything else or close a window half-way.

#include <QEventLoop>
#include <QString>

#include <atomic>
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

// What work done under a progress window sees: whether the user pressed "Отмена", and how to
// report how far it got (from its own thread; the window shows it on this one).
struct Progress
{
    const std::atomic<bool>& cancelled;
    std::function<void(int done, const QString& text)> report;
};

// Runs work in a thread of its own under a progress window over parent (window-modal, named
// objectName, its bar from 0 to total, with "Отмена"), and waits for it to end; an exception
// that leaves work is thrown here. "Отмена" only asks work to stop: the window stays until
// work ends. work must touch no widgets.
void runWithProgress(QWidget* parent, const char* objectName, const QString& text, int total,
                     const std::function<void(const Progress&)>& work);

} // namespace vormid::ui
