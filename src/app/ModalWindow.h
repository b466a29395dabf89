#pragma once

#include <QDialog>

class QKeyEvent;

namespace vormid::ui {

// A window shown modally over the main window. It is left only through its own buttons or
// its close button: Escape, which would end a QDialog and drop everything typed in it,
// does nothing. Enter on a focused button presses it; Enter in a field is the window's
// (enterInField), and never presses a button it was not on.
class ModalWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ModalWindow(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // Enter in field, which is not a button; true when the window took it.
    virtual bool enterInField(QWidget* field);
    // Tab (or Shift+Tab) moved the focus onto focused.
    virtual void focusMovedByKeyboard(QWidget* focused);
};

} // namespace vormid::ui
