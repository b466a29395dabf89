/*
 * Runs slow work on a second thread while the caller waits in an event loop, so windows go on
 * repainting though the call returns only when the work has ended. runAside does this and passes
 * on what the work threw; runBusy puts a modal window around it, and runWithProgress a dialog that
 * shows reports and can ask the work to stop. The work must not touch widgets itself.
 */
#include "app/Busy.h"

#include "app/Startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace vormid::ui {

namespace {

// A modal window with a text and a running bar, without buttons; neither Escape nor the
// window manager closes it.
class BusyWindow : public QDialog
{
public:
    BusyWindow(QWidget* parent, const QString& text)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("BusyWindow"));
        setWindowTitle(programTitle());
        setModal(true);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("BusyText"));
        layout->addWidget(label);
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        layout->addWidget(bar);
        setMinimumWidth(320);
    }

    // Escape arrives here, so doing nothing keeps the window up. runBusy takes it down with
    // hide(), which does not go through reject().
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

void runAside(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept and
            // thrown again on the caller's thread.
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Connected before start(), so even work that ends at once is noticed: the signal comes from
    // the other thread, and the queued quit is handled inside exec().
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(flags);
    // finished is emitted shortly before the thread has really ended, and destroying a QThread
    // that still runs is fatal.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

void runBusy(QWidget* parent, const QString& text, const std::function<void()>& work)
{
    BusyWindow window(parent, text);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    window.show();
    const auto restore = qScopeGuard([&window] {
        window.hide();
        QApplication::restoreOverrideCursor();
    });
    runAside(work);
}

void runWithProgress(QWidget* parent, const char* objectName, const QString& text, int total,
                     const std::function<void(const Progress&)>& work)
{
    QProgressDialog progress(text, QStringLiteral("Отмена"), 0, total, parent);
    progress.setObjectName(QLatin1String(objectName));
    progress.setWindowTitle(parent ? parent->windowTitle() : programTitle());
    progress.setWindowModality(Qt::WindowModal);
    // By default the dialog would reset and hide on reaching total, though the work may still be
    // running.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    const auto close = qScopeGuard([&progress] { progress.close(); });

    // The work reports through queued calls: the window is touched on this thread only.
    std::atomic<bool> cancelled{false};
    // Cancelling only sets a flag: the work has to look at it and return, and runAside waits until
    // it does.
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&cancelled] { cancelled = true; });
    const QPointer<QProgressDialog> window(&progress);
    const Progress seen{cancelled, [window](int done, const QString& label) {
                            QMetaObject::invokeMethod(
                                window,
                                [window, done, label] {
                                    // A report queued before the user cancelled may be handled
                                    // afterwards; it is dropped.
                                    if (window && !window->wasCanceled()) {
                                        window->setValue(done);
                                        window->setLabelText(label);
                                    }
                                },
                                Qt::QueuedConnection);
                        }};
    runAside([&work, &seen] { work(seen); });
}

} // namespace vormid::ui
