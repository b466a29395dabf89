// The category editor of the registration window: blocks of categories and their fields,
// built one after the other in the category area, and their scrolling.

#include "registration/TForm2.h"

#include "app/BlockArea.h"
#include "registration/CategoryBlocks.h"
#include "app/Controls.h"
#include "app/Look.h"
#include "app/Ui.h"
#include "app/Widgets.h"
#include "forms/FieldKind.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace vormid {

namespace {

using namespace registration;

// The category area's part between the header and the footer.
constexpr int kCategoryAreaSeen = 296;

// A block that grows past this bottom widens the scroll range by kGrowStep; a finished
// block whose bottom lies past kFinishedBottomLimit widens it by kFinishedGrowStep.
constexpr int kGrowingBottomLimit = 270;
constexpr int kGrowStep = 40;
constexpr int kFinishedBottomLimit = 200;
constexpr int kFinishedGrowStep = 80;

// Y within the category area plus height: the scrolled place, not the tag.
int bottomOf(const QWidget* block)
{
    return block->y() + block->height();
}

} // namespace

QPushButton* TForm2::addButton(ui::Panel* block, const char* name, const QString& text, const QRect& geometry,
                               void (TForm2::*handler)(QWidget*))
{
    // A height of 0 or less means the default height.
    auto* button = shownWithTag(ui::makeButton(block, name, text, geometry), 0);
    connect(button, &QPushButton::clicked, this,
            [this, button, handler] { ui::guarded([this, button, handler] { (this->*handler)(button); }); });
    return button;
}

ui::Panel* TForm2::openEmptyBlock(int contentY)
{
    // Hidden while it is placed.
    const QRect place(kBlockX, contentY - ScrollBar1->value(), kBlockWidth, kEmptyBlockHeight);
    ui::Panel* block = ui::makePanel(P_cat, "pod", place);
    block->setFrameShape(QFrame::StyledPanel);
    ui::setTag(block, contentY);
    block->show();
    addButton(block, "create_category", QStringLiteral("Создать категорию"), QRect(200, 20, 200, 40),
              &TForm2::create_categoryclick);
    return block;
}

void TForm2::addFieldRow(ui::Panel* block, int rowY)
{
    addLabel(block, "lab_pole", QStringLiteral("Поле:"), QPoint(110, rowY));
    addEdit(block, "ed_pole", QPoint(150, rowY), 150, ui::kFieldEditTag)->setFocus();
    // The kinds of a field, "Текст" first and chosen; the box ends clear of the "×" of a stored
    // field's row, its list as wide as its names.
    auto* type = new QComboBox(block);
    type->setObjectName(QStringLiteral("type_pole"));
    for (const forms::FieldKind kind : forms::fieldKinds())
        type->addItem(QString::fromUtf8(forms::kindName(kind).data(), qsizetype(forms::kindName(kind).size())));
    type->setCurrentIndex(0);
    type->setToolTip(QStringLiteral("Вид поля: что в нём может быть. Значение проверяется при вводе, а якорь "
                                    "<qN:форма> пишет его в нужной форме"));
    const QSize natural = type->sizeHint();
    type->view()->setMinimumWidth(type->view()->sizeHintForColumn(0) + 2 * type->view()->frameWidth());
    type->setGeometry(QRect(QPoint(310, rowY), QSize(std::min(natural.width(), kRemoveX - 310 - 4), natural.height())));
    connect(type, &QComboBox::currentIndexChanged, this, ui::guardedSlot([this] { updateAnchorLine(); }));
    shownWithTag(type, 0);
}

void TForm2::addFieldRowAndButtons(ui::Panel* block, int rowY)
{
    addFieldRow(block, rowY);
    setBlockHeight(block, block->height() + kRowHeight);
    if (bottomOf(block) > kGrowingBottomLimit)
        growScrollRange(kGrowStep);
    for (QPushButton* button : ui::childrenOfKind<QPushButton>(block))
        ui::detachAndDelete(button);
    const int buttonsY = rowY + kRowHeight;
    addButton(block, "add_pole", QStringLiteral("Добавить поле"), QRect(100, buttonsY, 100, 0), &TForm2::add_new);
    addButton(block, "exit_category", QStringLiteral("Завершить категорию"), QRect(210, buttonsY, 130, 0),
              &TForm2::exit_catclick);
    blocksChanged();
}

void TForm2::addTableBox(ui::Panel* block)
{
    auto* box = new QCheckBox(QStringLiteral("Таблица"), block);
    box->setObjectName(QStringLiteral("table_category"));
    box->setToolTip(QStringLiteral("Поля категории — столбцы строки таблицы в документе: при заполнении строк "
                                   "вводится сколько нужно, и строка таблицы повторяется для каждой"));
    // On the line of the category's name, its middle at the middle of the name's edit.
    const QSize hint = box->sizeHint();
    const int editHeight = QLineEdit().sizeHint().height();
    box->setGeometry(QRect(QPoint(kTableBoxX, kCategoryRowY + (editHeight - hint.height()) / 2),
                           QSize(std::min(hint.width(), kBlockWidth - kTableBoxX - kBlockX), hint.height())));
    shownWithTag(box, 0);
    connect(box, &QCheckBox::toggled, this, ui::guardedSlot([this] { updateAnchorLine(); }));
}

void TForm2::growScrollRange(int by)
{
    ScrollBar1->setMaximum(ScrollBar1->maximum() + by);
}

void TForm2::create_categoryclick(QWidget* sender)
{
    ui::Panel* block = blockOf(sender);
    setBlockHeight(block, kNamingBlockHeight);
    addLabel(block, "name_category", QStringLiteral("Название категории:"), QPoint(30, 30));
    addEdit(block, "ed_name_category", QPoint(150, 30), 300)->setFocus();
    addButton(block, "add_pole", QStringLiteral("Добавить поле"), QRect(100, 60, 150, 30), &TForm2::add_poleclick);
    addTableBox(block);
    if (bottomOf(block) > kGrowingBottomLimit)
        growScrollRange(kGrowStep);
    ui::detachAndDelete(sender);
    m_cat_c = false;
    blocksChanged();
}

void TForm2::add_poleclick(QWidget* sender)
{
    ui::Panel* block = blockOf(sender);
    // In the naming state the only edit is the category name.
    const QList<QLineEdit*> edits = ui::childrenOfKind<QLineEdit>(block);
    Q_ASSERT(!edits.isEmpty());
    QLineEdit* nameEdit = edits.last();
    if (nameEdit->text().isEmpty()) {
        ui::showMessage(QStringLiteral("Вы не ввели название категории"));
        return;
    }
    confirmCategoryName(block, nameEdit, sender);
    addFieldRowAndButtons(block, kFirstRowY);
}

void TForm2::confirmCategoryName(ui::Panel* block, QLineEdit* nameEdit, QWidget* pressed)
{
    // As wide as its text, up to the "Таблица" box; a longer name shows "…" and its whole in a tool tip.
    ui::ElidedLabel* name = ui::makeElidedLabel(block, "name_category_l", nameEdit->text(), QRect(nameEdit->pos(), QSize()));
    name->resize(std::min(name->width(), kTableBoxX - kTableBoxGap - name->x()), name->height());
    shownWithTag(name, ui::kCategoryNameTag);
    ui::detachAndDelete(nameEdit);
    ui::detachAndDelete(pressed);
}

void TForm2::add_new(QWidget* sender)
{
    ui::Panel* block = blockOf(sender);
    // The new row goes where the buttons stood; the buttons move one row down.
    addFieldRowAndButtons(block, sender->y());
}

void TForm2::exit_catclick(QWidget* sender)
{
    ui::Panel* block = blockOf(sender);
    for (QObject* child : block->children()) {
        if (auto* edit = qobject_cast<QLineEdit*>(child); edit && ui::tagOf(edit) == ui::kFieldEditTag
                                                          && edit->text().isEmpty()) {
            ui::showMessage(QStringLiteral("Вы заполнили не все поля области"));
            return;
        }
        if (auto* type = qobject_cast<QComboBox*>(child); type && type->currentIndex() < 0) {
            ui::showMessage(QStringLiteral("Вы не задали все типы"));
            return;
        }
    }
    finishBlock(block);
}

void TForm2::finishBlock(ui::Panel* block)
{
    for (QLineEdit* edit : ui::childrenOfKind<QLineEdit>(block)) {
        edit->setEnabled(false);
        ui::keepTextReadable(edit); // the field names, locked but for reading
    }
    m_cat_c = true;
    // The pressed button has the focus. Removed with it, it would pass the focus along the
    // chain onto the template's name, all selected, and the next key would overwrite the
    // name: the window holds the focus until the next block's button takes it.
    setFocus();
    for (QPushButton* button : ui::childrenOfKind<QPushButton>(block))
        ui::detachAndDelete(button);
    setBlockHeight(block, block->height() - kRowHeight);

    ui::Panel* next = openEmptyBlock(ui::tagOf(block) + block->height() + kBlockGap);
    ui::childrenOfKind<QPushButton>(next).constFirst()->setFocus();
    if (bottomOf(block) > kFinishedBottomLimit)
        growScrollRange(kFinishedGrowStep);
    blocksChanged();
}

void TForm2::ScrollBar1Change()
{
    m_blocks->placeBlocks();
}

void TForm2::blocksChanged()
{
    updateAnchorLine();
    // Tab runs through the header, then the footer (the buttons first, then the document's
    // row), then the blocks from the top, each row by row from the left.
    QList<QWidget*> order{Ed_naz, M_opis, Bt_creates, Bt_delete, Bt_exit, Ed_way, Bt_podg, Bt_obzor};
    for (ui::Panel* block : m_blocks->blocks()) {
        QList<QWidget*> controls;
        for (QWidget* control : ui::childrenOfKind<QWidget>(block)) {
            if (control->focusPolicy() & Qt::TabFocus)
                controls.append(control);
        }
        std::stable_sort(controls.begin(), controls.end(), [](const QWidget* a, const QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        order.append(controls);
    }
    ui::chainFocus(order);
}

void TForm2::focusMovedByKeyboard(QWidget* focused)
{
    // What the header and the footer leave of the category area.
    m_blocks->showBlockOf(focused, kCategoryAreaSeen);
}

} // namespace vormid
