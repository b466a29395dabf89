#pragma once

// The catalogue list on the main window's catalogue page: one entry per template, built from
// a listing of the store, placed by the scroll bar, and the hover marks and rename edits of
// its entries. The state the list keeps between handlers lives here, not in the main window:
// the entry that shows its buttons, the entry controls' handlers that are running, and a
// refused rename being reported. The entries' controls call the main window's handlers.

#include "store/TemplateStore.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace vormid {

class TForm1;

namespace catalogue {

// Where an entry lies on the page: the k-th entry (from 0) is 410 × 70 at X 10, Y 110 + 80k,
// moved up by the scroll bar's value.
inline constexpr int kFirstEntryY = 110;
inline constexpr int kEntryStep = 80;
inline constexpr int kEntryHeight = 70;
QRect entryGeometry(int k, int scroll);
// The scroll bar's range for n entries: the last entry may be scrolled up until it ends at 470.
int scrollMaximum(int n);

class CatalogueList : public QObject
{
    Q_OBJECT
public:
    // page: the catalogue page, which holds the entries and bar; form: whose handlers the
    // entries' controls call. The list lives as long as the form.
    CatalogueList(TForm1& form, QWidget* page, QScrollBar* bar, QPixmap entryPicture);

    // An entry per row, in row order, the bar back at the top (shown from five entries on).
    void show(const QList<store::TemplateRow>& rows);
    // Removes every entry; an entry whose control's handler runs goes once the handler ends.
    void clear();
    // Places the entries as the scroll bar's value says.
    void placeEntries();
    // Whether the focus is in the list, on a rename edit.
    bool hasFocus() const;

    // The pointer over entry: it shows its buttons instead of its description, and the entry
    // that showed them before goes back. Over no entry (nullptr): none shows them.
    void hover(QWidget* entry);

    // Renaming. The name label (tag 1001) of the entry that holds control.
    static QLabel* nameLabel(const QWidget* control);
    // Hides every rename edit.
    void closeRenameEdits();
    // Opens the rename edit of the entry that holds button, empty, with the focus.
    void openRenameEdit(QWidget* button);
    // The focus left a rename edit: it closes, empty, unless a refusal is being shown.
    void renameEditLeft(QLineEdit* edit);
    // Enter in a rename edit: the template is renamed to the typed name; a refusal is shown
    // and the edit stays open with what was typed.
    void renameTyped(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Handler>
    void connectEntryClick(QPushButton* button, Handler handler);
    void createEntry(int k, const QString& name, const QString& description);
    void setEntryHover(QWidget* entry, bool hovered);
    void reportRenameRefusal(QLineEdit* edit, const QString& text);

    TForm1& m_form;
    QWidget* m_page;
    QScrollBar* m_bar;
    QPixmap m_entryPicture; // the picture at the entries' size, shared by all of them

    // The entry whose buttons are shown, so that a pointer move touches only the two entries
    // whose state changes.
    QPointer<QWidget> m_hoveredEntry;
    // Set while a refused rename is reported: the message box takes the focus from the rename
    // edit, and that must not count as leaving it.
    bool m_reportingRename = false;
    // How many handlers of entry controls are running: while one is, removing the entries
    // must not delete the control whose handler runs.
    int m_entryHandlers = 0;
};

} // namespace catalogue
} // namespace vormid
