#pragma once

#include "app/Controls.h"

#include <QLabel>
#include <QLineEdit>

namespace vormid::catalogue {

// A catalogue entry's panel and labels. A list holds thousands of entries, nearly all of
// them outside the page; Qt asks every widget it shows to repaint itself later, and each
// such request costs time in proportion to the number of entries. An entry outside the
// page drops that request: it is painted when scrolling brings it into the page.
bool entryOutsidePage(const QWidget* entry);

class EntryPanel : public ui::Panel
{
    Q_OBJECT
public:
    explicit EntryPanel(QWidget* page);

protected:
    bool event(QEvent* event) override;
};

class EntryLabel : public QLabel
{
    Q_OBJECT
public:
    explicit EntryLabel(QWidget* entry);

protected:
    bool event(QEvent* event) override;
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
    void keyDown(int virtualKey);
    void focusLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace vormid::catalogue
