#pragma once

// What the program sets up once, before its first window exists. The program's main and
// the tests of the windows call the same function, so the tests see what a user sees.

#include <QFont>
#include <QString>

class QApplication;
class QCoreApplication;

namespace vormid::ui {

// The caption of the main window, also the title of the program's message boxes.
QString programTitle();

// The one type of every window and message box.
QFont programFont();

// Loads Qt's Russian translations (qtbase_ru from Qt's translations folder), so that Qt's
// own dialogs, buttons and context menus speak Russian whatever the system's locale.
// False when they are not installed (Debian package qt6-translations-l10n).
bool installRussianTranslations(QCoreApplication& app);

// The Russian locale, the style, the program's font and Qt's Russian texts. No application
// display name is set: the platform would append it to every window's caption.
void setUpApplication(QApplication& app);

} // namespace vormid::ui
