#pragma once

// The filling window: the template's name, the name of the document to produce, and one
// block per category of the template with one edit per field. Its save buttons fill the
// template's anchors from the edits, in block order and, within a block, in edit order.
// Defined in generation/: the window and its blocks (TForm3.cpp), the save buttons
// (Saving.cpp), "Из таблицы…" (FromTable.cpp).

#include "app/ModalWindow.h"
#include "templates/TemplateFields.h"

#include <QList>
#include <QStringList>

#include <optional>

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QShowEvent;

namespace vormid {

namespace templates {
class Catalogue;
}

namespace ui {
class BlockArea;
class Panel;
}

namespace store {
struct Card;
}

namespace templates {
struct DocumentValues;
struct NewCategory;
}

namespace generation {
class RowGrid;
}

class TForm3 : public ui::ModalWindow
{
    Q_OBJECT
public:
    // catalogue gives the store and the two folders, read at the moment of use.
    explicit TForm3(templates::Catalogue& catalogue, QWidget* parent = nullptr);
    ~TForm3() override;

    // The template whose window is opened (set by "Формировать" before showing it).
    QString doc() const { return m_doc; }
    void setDoc(const QString& name) { m_doc = name; }
    // The template's name as the header shows it; saving takes the name from here.
    void setTemplateName(const QString& name);
    // The next showing fills the fields with values (one per field, in anchor order; an empty
    // one leaves its field empty) and shows line above the footer's buttons ("Заполнить
    // снова" from the register of documents).
    void prepareRefill(const QStringList& values, const QString& line);

    // --- handlers
    void FormShow();
    void ScrollBar1Change();
    void Button4Click();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // "Из таблицы…": one document per row of a table the user chooses (FromTable.cpp).
    void B_tableClick();
    // A category block's "Заполнить…" (its fields from a card the user chooses) and
    // "Запомнить" (its values kept as a new counterparty, or in the card it was filled from);
    // FromCards.cpp.
    void B_fillClick(ui::Panel* block);
    void B_rememberClick(ui::Panel* block);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Enter in the document name or a field: on to the next field, round to the name.
    bool enterInField(QWidget* field) override;
    void focusMovedByKeyboard(QWidget* focused) override;

private:
    void buildStatic();
    void freeBlocks();
    // Tab through the document's name, the blocks and the footer, as they stand.
    void chainFields();
    // A repeating category's block: its name, the grid of its rows and the grid's buttons.
    void addGridBlock(ui::Panel* block, const templates::NewCategory& category);
    // "Заполнить снова": the blocks given the values of a document made before.
    void refillBlocks();
    // The blocks placed anew after a grid's rows changed.
    void layoutBlocks();
    // The grid of a repeating category's block; nullptr for another block.
    static generation::RowGrid* gridOf(const ui::Panel* block);
    QList<ui::Panel*> blocks() const;
    // The field edits of the blocks, in anchor order (generation/FieldEdits.h).
    QList<QWidget*> fieldEdits() const;
    // One message for the fields whose values do not fit their kinds, each named; nothing when
    // every value fits.
    std::optional<QString> kindProblemsMessage() const;
    // The checks, then the document saved and the edits cleared; its path, or nothing when a
    // check refused (the message is shown).
    std::optional<QString> save();
    // What the fields and the grids hold, the grids' rows checked; nothing when a grid's rows
    // have problems (the message is shown).
    std::optional<templates::DocumentValues> enteredValues() const;
    // The print dialog, then the saved document converted and sent to the printer chosen.
    void print(const QString& document);
    // The footer's line after a save: the document's name (and number) and its folder, a
    // link that opens the folder.
    void showSaved(const QString& document, std::optional<qint64> number);
    // The number field shows the next free number of the template this year.
    void offerNumber();
    // The cards of the blocks (FromCards.cpp): the line that says what they were filled from,
    // a block's two buttons, and the blocks filled from the own cards their categories remember.
    void buildCardLine();
    void addCardButtons(ui::Panel* block, const QString& category, const QStringList& fields);
    void fillRememberedBlocks();
    void forgetFilledCards();
    void fillBlockFrom(ui::Panel* block, const store::Card& card);
    void showCardLine();

    templates::Catalogue& m_catalogue;
    QString m_doc;
    ui::BlockArea* m_blocks = nullptr; // the category blocks of P_osn and its scroll bar
    bool m_busy = false; // printing, or making documents from a table: the window stays open

    ui::Panel* P_osn = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    ui::Panel* P_glav = nullptr;
    ui::Panel* Panel10 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* L_name = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Ed_naz = nullptr;
    ui::Panel* Panel2 = nullptr;
    ui::Panel* Panel1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* B_table = nullptr;
    QLabel* L_saved = nullptr; // "Сохранено: …", above the footer's buttons
    QString m_savedFolder;     // the folder it opens
    QLabel* L_fill = nullptr;
    qint64 m_templateKey = 0; // the template shown, for the cards its categories remember

    // The template as the blocks were built from it: its key and its fields in anchor order.
    templates::TemplateFields m_fields;
    // The field that carries the document's number, and the number it was given to show:
    // left as it is, the number is taken afresh when the document is saved.
    QLineEdit* m_numberEdit = nullptr;
    QString m_offeredNumber;
    // What the next showing fills in.
    QStringList m_refillValues;
    QString m_refillLine;
};

} // namespace vormid
