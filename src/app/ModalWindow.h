#pragma once

#include <QDialog>

class QKeyEvent;

namespace vormid::ui {

// A window shown modally over the main window. It is left only through its own buttons or
// its close button: Escape, which would end a QDialog and drop everything typed in it,
// does nothing.
class ModalWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ModalWindow(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vormid::ui
