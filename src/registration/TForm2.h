#pragma once

// The registration window: the user enters a new client template (its name, short
// description and source document) and builds its categories and fields in the category
// area; "Создать" stores it and copies its document into the template folder.
//
// Defined in registration/: the window, its source document and what it holds (TForm2.cpp),
// the category editor (CategoryEditor.cpp), "Создать" (Saving.cpp), editing or deleting a
// stored template (Editing.cpp).
//
// The category blocks keep no data apart from their controls: every handler finds what it
// needs by walking the children of a block by kind and tag (300 field edit, 400 confirmed
// category name, the block's own tag = its unscrolled Y in the category area).

#include "app/ModalWindow.h"
#include "forms/FieldKind.h"
#include "templates/NewTemplate.h"
#include "templates/TemplateSource.h"

#include <memory>
#include <optional>

class QEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace vormid {

namespace engine {
class AnchorScan;
}

namespace templates {
class Catalogue;
}

namespace ui {
class BlockArea;
class Panel;
}

class TForm2 : public ui::ModalWindow
{
    Q_OBJECT
public:
    // catalogue gives the store and the template folder, read at the moment of use.
    explicit TForm2(templates::Catalogue& catalogue, QWidget* parent = nullptr);
    ~TForm2() override;

    // The two state flags: the path in Ed_way has been loaded; a category is finished and
    // no block is open.
    bool way_c() const { return m_way_c; }
    bool cat_c() const { return m_cat_c; }

    // --- window, name, description and source document
    void FormShow();
    void FormClose();
    void Bt_exitClick();
    void Bt_obzorClick();
    void Bt_podgClick();
    void Ed_wayEnter();
    void M_opisEnter();
    void M_opisExit();

    // --- category editor; sender is the pressed button, its parent panel is the block
    void create_categoryclick(QWidget* sender);
    void add_poleclick(QWidget* sender);
    void add_new(QWidget* sender);
    void exit_catclick(QWidget* sender);
    void ScrollBar1Change();

    // --- saving
    void Bt_createsClick();

    // --- editing a stored template. startEditing loads the template of key (it throws the
    // message for the user when it cannot), and the next showing holds it: its name,
    // description and document, and its categories as finished blocks whose names stay
    // editable, each with a "×" that removes it or one of its fields. "Сохранить" (the
    // "Создать" button) stores the changes, "Удалить шаблон" deletes it; every way out ends
    // the showing. finishEditing returns the window to registering.
    enum class EditResult { Unchanged, Saved, Deleted };
    void startEditing(qint64 key);
    EditResult editResult() const { return m_editResult; }
    void finishEditing();
    bool isEditing() const { return m_edited.has_value(); }
    void Bt_deleteClick();
    void removeFieldClick(QWidget* sender);
    void removeCategoryClick(QWidget* sender);
    // The line over the name: what the loaded document holds for the fields, and how the
    // fields entered so far agree with its anchors. Run on every load and every change of
    // the fields or categories.
    void updateAnchorLine();

    // Every way of ending a showing (accept, reject) clears the window first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusMovedByKeyboard(QWidget* focused) override;

private:
    void buildLayout();
    void clearWindow();
    void fitHeaderToDescription();
    ui::Panel* openEmptyBlock(int contentY);
    QPushButton* addButton(ui::Panel* block, const char* name, const QString& text, const QRect& geometry,
                           void (TForm2::*handler)(QWidget*));
    void addFieldRow(ui::Panel* block, int rowY);
    // The block's "Таблица" box (table_category), which marks the category as repeating.
    void addTableBox(ui::Panel* block);
    // A field row at rowY, the block a row higher, and the block's two buttons below the row
    // in place of any it had.
    void addFieldRowAndButtons(ui::Panel* block, int rowY);
    void growScrollRange(int by);
    // After every change of the blocks: the anchor line, and Tab in the order of the screen.
    void blocksChanged();
    // The template the window holds: its name, description, document, and the categories of
    // the blocks from top to bottom with their fields in the order they were added.
    templates::NewTemplate enteredTemplate() const;
    // The kind chosen for the field of that edit in block ("Текст" when it has no box).
    static QString fieldType(const QWidget* block, const QWidget* fieldEdit);
    // Editing: the stored template laid out in the window, and its changes saved.
    void fillWithStored();
    void addStoredCategory(const templates::NewCategory& category);
    void makeBlockEditable(ui::Panel* block);
    // The row of a stored field shows its stored type in its box.
    static void chooseStoredType(ui::Panel* block, const QLineEdit* fieldEdit, const QString& stored);
    // The edited template saved, once the checks every save makes have passed.
    void saveEdited();
    // The block's name confirmed: its label replaces the name edit and the pressed button.
    void confirmCategoryName(ui::Panel* block, QLineEdit* nameEdit, QWidget* pressed);
    // The block finished and the next empty block opened below it.
    void finishBlock(ui::Panel* block);
    // Moves every block below contentY by delta, tags and places alike.
    void shiftBlocksBelow(int contentY, int delta);
    // The field edits of every block, finished or not.
    int enteredFieldCount() const;
    // The kind of each of them, as its type box says.
    QList<forms::FieldKind> enteredKinds() const;
    // The anchors of the loaded document (none while way_c is false).
    void setLoadedAnchors(std::optional<engine::AnchorScan> anchors);
    // The anchors of the document at path, read aside; none when it cannot be read.
    void loadAnchorsOf(const QString& path);
    // Whether saving may go on: asks once when the fields and the anchors disagree.
    bool fieldsAgreeOrAccepted();

    templates::Catalogue& m_catalogue;

    // Unit-wide state of the window, kept across showings like the rest of it.
    bool m_way_c = false;
    bool m_cat_c = false;
    ui::BlockArea* m_blocks = nullptr; // the category blocks of P_cat and its scroll bar
    std::unique_ptr<const engine::AnchorScan> m_anchors; // of the document loaded, read once at its load
    // The document loaded, as the template takes it in: a .doc, .odt or .rtf converted.
    std::optional<templates::TemplateSource> m_source;
    unsigned m_clears = 0; // resets of the window, so that a load finishing late is dropped

    // The template being edited, as stored when the editing began.
    struct Edited
    {
        qint64 key = 0;
        templates::NewTemplate stored;
    };
    std::optional<Edited> m_edited;
    EditResult m_editResult = EditResult::Unchanged;

    // header
    QWidget* Panel1 = nullptr;
    QWidget* Panel10 = nullptr;
    QLabel* L_naz = nullptr;
    QLineEdit* Ed_naz = nullptr;
    QLabel* L_opis = nullptr;
    QPlainTextEdit* M_opis = nullptr;
    QLabel* L_yakor = nullptr;

    // category area
    QWidget* P_cat = nullptr;
    QScrollBar* ScrollBar1 = nullptr;

    // footer
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QLineEdit* Ed_way = nullptr;
    QPushButton* Bt_obzor = nullptr;
    QPushButton* Bt_podg = nullptr;
    QPushButton* Bt_creates = nullptr;
    QPushButton* Bt_exit = nullptr;
    QPushButton* Bt_delete = nullptr; // shown while a template is edited
};

} // namespace vormid
