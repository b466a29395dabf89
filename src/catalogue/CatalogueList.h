#pragma once

// The catalogue list on the main window's catalogue page: one entry per template of a
// listing of the store, placed by the scroll bar, with the hover marks, the keyboard's
// current entry and the rename edits of its entries.
//
// The list keeps the listing; only the entries that can be seen on the page are panels
// (the page below its two bars, plus an entry that holds the focus or runs a handler while
// it is scrolled away). Scrolling hands a panel that leaves the page to the entry that comes
// in, filled from the listing. Whatever an entry shows beyond its template (its buttons for
// the hover, the keyboard's frame) belongs to its place in the list, not to a panel, so it
// is the same whichever panel shows the entry. The entries' controls call the main window's
// handlers.

#include "store/TemplateStore.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace vormid {

class TForm1;

namespace catalogue {

class EntryPanel;

// Where an entry lies on the page: the k-th entry (from 0) is 410 × 70 at X 10, Y 110 + 80k,
// moved up by the scroll bar's value.
inline constexpr int kFirstEntryY = 110;
inline constexpr int kEntryStep = 80;
inline constexpr int kEntryHeight = 70;
QRect entryGeometry(int k, int scroll);
// The scroll bar's range for n entries: the last entry may be scrolled up until it ends at 470.
int scrollMaximum(int n);
// The entries that can be seen at scroll value scroll, first and last, of n: those that meet
// the page below its bars (Y 104 to 481). first > last when none can.
struct SeenEntries
{
    int first = 0;
    int last = -1;
};
SeenEntries seenEntries(int n, int scroll);
// The scroll value that brings entry k wholly into view from scroll, moving as little as it
// can (within 0 … maximum).
int scrollToShow(int k, int scroll, int maximum);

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
    // Places the entries as the scroll bar's value says, and fills the panels of those that
    // come into view.
    void placeEntries();
    // Whether the focus is in the list: on the list itself, an entry's button or rename edit.
    bool hasFocus() const;

    // The entries of the list, seen or not.
    int count() const { return int(m_rows.size()); }
    // The template entry k shows.
    const store::TemplateRow& row(int k) const { return m_rows.at(k); }
    // The panel that shows entry k, or nullptr while it cannot be seen.
    QWidget* entryWidget(int k) const;
    // The place in the list of the entry a panel shows; -1 for anything else.
    static int entryIndex(const QWidget* entry);

    // The pointer over entry: it shows its buttons instead of its description, and the entry
    // that showed them before goes back. Over no entry (nullptr): none shows them.
    void hover(QWidget* entry);

    // The key of the template an entry shows (store::TemplateRow::key).
    static qint64 templateKey(const QWidget* entry);
    // The entry shows this name and description.
    void showTemplate(QWidget* entry, const QString& name, const QString& description);
    // The entry leaves the list; those below it move up.
    void removeEntry(QWidget* entry);

    // The keyboard. The current entry (-1: none) shows its buttons as the hover does and,
    // while the list has the focus, a frame; making an entry current scrolls it into view.
    int currentEntry() const { return m_current; }
    void setCurrentEntry(int k);
    // Down from the search edit: the focus into the list, on its current entry or the first
    // one seen. False when the list is empty.
    bool enterFromSearch();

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
    void connectEntryClick(EntryPanel* entry, QPushButton* button, Handler handler);
    EntryPanel* createEntry();
    // Shows entry k on panel, as its place in the list says.
    void fillEntry(EntryPanel* panel, int k);
    void setEntryHover(QWidget* entry, bool hovered);
    // The panel that must stay though its entry cannot be seen: it holds the focus, or one of
    // its controls runs its handler.
    EntryPanel* keptEntry() const;
    // Deletes a panel at once, or once the handler that runs ends (its control must outlive it).
    void dispose(EntryPanel* entry);
    // The scroll bar for the entries the list now holds.
    void setUpBar();
    // Keys in the list; true when the key was its.
    bool listKey(QKeyEvent* event);
    // The first entry that can be seen whole, not partly under the bars.
    int firstWhollySeen() const;
    // The next entry after the current one whose name starts with text, round the list.
    int nextStartingWith(const QString& text) const;
    void reportRenameRefusal(QLineEdit* edit, const QString& text);

    TForm1& m_form;
    QWidget* m_page;
    QScrollBar* m_bar;
    QPixmap m_entryPicture; // the picture at the entries' size, shared by all of them

    QList<store::TemplateRow> m_rows; // the listing, in list order
    std::vector<EntryPanel*> m_entries; // the panels, in list order of the entries they show
    int m_hovered = -1; // the entry that shows its buttons
    int m_current = -1; // the keyboard's current entry

    // Set while a refused rename is reported: the message box takes the focus from the rename
    // edit, and that must not count as leaving it.
    bool m_reportingRename = false;
    // How many handlers of entry controls are running, and the entry of the first: while one
    // is, removing the entries must not delete the control whose handler runs, and scrolling
    // must not hand its panel to another entry.
    int m_entryHandlers = 0;
    QPointer<EntryPanel> m_handlerEntry;
};

} // namespace catalogue
} // namespace vormid
