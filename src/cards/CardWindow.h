#pragma once

// The window of one card: its title and its rows (a name and a value each), rows added and
// removed, the card saved or deleted (asked first), and an own card made the default. A value
// that does not fit the kind its row is named after (ИНН, КПП, ОГРН, БИК, Расчётный счёт,
// Корр. счёт) is marked as it is typed, with the reason in its tool tip. Whatever happens to a
// save (refused by a check, by the store, or because another workstation saved the card
// first), everything typed stays in the window.

#include "app/ModalWindow.h"
#include "store/CardStore.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vormid::cards {

class CardWindow : public ui::ModalWindow
{
    Q_OBJECT
public:
    // card: a stored card as read, or a new one (key 0) of its kind with the rows it starts with.
    CardWindow(store::CardStore& cards, store::Card card, QWidget* parent = nullptr);

    // Whether the window stored something: the card saved, deleted or made the default.
    bool changedCards() const { return m_changedCards; }
    // The card as last stored (its key is 0 while it is new).
    const store::Card& card() const { return m_card; }

    // --- handlers
    void B_row_addClick();
    void removeRowClick(QWidget* row);
    void B_card_saveClick();
    void B_card_deleteClick();
    void B_card_defaultClick();

    // "Отмена" and the close button: asked first when something was changed.
    void reject() override;

protected:
    // Enter in the title or a row's edit: on to the next edit, round to the title.
    bool enterInField(QWidget* field) override;
    // A row reached from the keyboard is scrolled into view.
    void focusMovedByKeyboard(QWidget* focused) override;

private:
    void addRow(const QString& name, const QString& value);
    QList<QWidget*> rows() const;
    // The title's edit, then each row's name and value, as they read.
    QList<QWidget*> edits() const;
    // The card as the window shows it now, tidied.
    store::Card shown() const;
    // Marks every value that does not fit its row's kind.
    void checkRows();
    void showDefault();
    void changed();

    store::CardStore& m_cards;
    store::Card m_card;
    bool m_modified = false;
    bool m_changedCards = false;

    QLineEdit* Ed_title = nullptr;
    QPushButton* B_card_default = nullptr;
    QScrollArea* P_rows = nullptr;
    QWidget* m_rowsWidget = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QPushButton* B_card_delete = nullptr;
};

} // namespace vormid::cards
