#pragma once

#include "app/Controls.h"

#include <QLineEdit>

namespace vormid::catalogue {

// A catalogue entry's panel. The list makes panels only for the entries that can be seen
// and fills each with the template of one place in the list (its row); scrolling hands a
// panel that leaves the page to the entry that comes in.
class EntryPanel : public ui::Panel
{
    Q_OBJECT
public:
    explicit EntryPanel(QWidget* page);

    // The entry's place in the list, from 0.
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }

    // The current entry of the keyboard: framed while the list has the focus.
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The name and description in whole, when they do not fit (the labels let the pointer
    // through to the entry).
    bool event(QEvent* event) override;

private:
    int m_row = -1;
    bool m_current = false;
};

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
    void keyDown(Qt::Key key);
    void focusLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace vormid::catalogue
