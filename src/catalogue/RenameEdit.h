#pragma once

#include <QLineEdit>

namespace vormid::catalogue {

// The rename edit of a catalogue entry. It reports each key press before the edit handles
// it, and the focus leaving it for another control of the window. A focus loss because
// the window itself became inactive (another application, a message box, a context menu)
// is not leaving the edit: the user comes back to it as it was.
class RenameEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit RenameEdit(QWidget* parent = nullptr);

Q_SIGNALS:
    void keyDown(int virtualKey);
    void focusLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace vormid::catalogue
