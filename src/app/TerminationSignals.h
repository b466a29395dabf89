#pragma once

#include <QObject>

class QSocketNotifier;

namespace vormid::ui {

// Ends the run cleanly on SIGTERM, SIGINT and SIGHUP (a session logging out, kill, Ctrl+C):
// every event loop, the main one and those of modal windows, returns, the application's
// exec() gives 0 and the windows and the database close as at a normal end. One object at
// a time; the previous handlers come back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether a signal came: code that runs after a modal loop checks it, because exec()
    // called after the signal would run again.
    bool received() const { return m_received; }

private:
    void onSignal();

    QSocketNotifier* m_notifier = nullptr;
    bool m_received = false;
};

} // namespace vormid::ui
