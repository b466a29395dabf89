/*
 * Wraps Qt's event delivery so that an exception from a receiver ends in a message box instead of
 * unwinding through the event loop.
 */
#include "app/VormidApplication.h"

#include "app/Ui.h"

#include <stdexcept>

namespace vormid::ui {

VormidApplication::VormidApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool VormidApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportError(error);
    } catch (...) {
        reportError(std::runtime_error("Неизвестная ошибка"));
    }
    // Reached only after an exception: the event counts as not handled.
    return false;
}

} // namespace vormid::ui
