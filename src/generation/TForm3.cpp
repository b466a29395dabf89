#include "generation/TForm3.h"

#include "app/BlockArea.h"
#include "app/Controls.h"
#include "app/Look.h"
#include "app/Ui.h"
#include "app/Widgets.h"
#include "generation/BlockLayout.h"
#include "generation/RowGrid.h"
#include "generation/FieldEdits.h"
#include "store/JournalStore.h"
#include "store/TemplateStore.h"
#include "templates/Catalogue.h"
#include "templates/FieldChecks.h"
#include "templates/TemplateFields.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

namespace vormid {

namespace {

using ui::guardedSlot;
using ui::makeButton;
using ui::makeLabel;
using ui::makePanel;

} // namespace

TForm3::TForm3(templates::Catalogue& catalogue, QWidget* parent)
    : ModalWindow(parent)
    , m_catalogue(catalogue)
{
    buildStatic();
}

TForm3::~TForm3() = default;

void TForm3::buildStatic()
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Формирование шаблона"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(643, 481);

    // Created in this order so that the header and the footer are drawn over the content.
    P_osn = makePanel(this, "P_osn", QRect(0, 56, 649, 385));
    m_blocks = new ui::BlockArea(P_osn, QRect(622, 0, 18, 385));
    ScrollBar1 = m_blocks->bar();
    connect(ScrollBar1, &QScrollBar::valueChanged, this, guardedSlot([this] { ScrollBar1Change(); }));

    P_glav = makePanel(this, "P_glav", QRect(0, 0, 641, 57));
    ui::applyStyle(P_glav, ui::Style::PushPanel);
    ui::addDropShadow(P_glav, ui::kFillingHeaderShadow);
    Panel10 = ui::makeBackground(P_glav, "Panel10", QRect(0, 0, 641, 57));
    Label1 = makeLabel(P_glav, "Label1", QStringLiteral("Шаблон:"), QRect(16, 16, 65, 17));
    L_name = ui::makeElidedLabel(P_glav, "L_name", QString(), QRect(72, 16, 201, 17));
    Label2 = makeLabel(P_glav, "Label2", QStringLiteral("Название документа"), QRect(288, 16, 120, 25));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->hide();
    Ed_naz = ui::makeEdit(P_glav, "Ed_naz", QRect(416, 16, 209, 22));
    Ed_naz->hide();

    Panel2 = makePanel(this, "Panel2", QRect(0, 440, 641, 41));
    ui::applyStyle(Panel2, ui::Style::PushPanel);
    ui::addDropShadow(Panel2, ui::kFooterShadow);
    Panel1 = ui::makeBackground(Panel2, "Panel1", QRect(0, 0, 641, 41));
    Button4 = makeButton(Panel2, "Button4", QStringLiteral("Отмена"), QRect(16, 16, 80, 22));
    Button1 = makeButton(Panel2, "Button1", QStringLiteral("Сохранить и открыть"), QRect(264, 16, 137, 22));
    Button2 = makeButton(Panel2, "Button2", QStringLiteral("Сохранить и печать"), QRect(408, 16, 121, 22));
    Button3 = makeButton(Panel2, "Button3", QStringLiteral("Сохранить"), QRect(536, 16, 80, 22));
    // Between "Отмена" and "Сохранить и открыть", clear of both.
    B_table = makeButton(Panel2, "B_table", QStringLiteral("Из таблицы…"), QRect(120, 16, 121, 22));
    B_table->setToolTip(QStringLiteral("Создать по документу на каждую строку таблицы (.csv или .xlsx)"));
    B_table->hide(); // shown for a client template
    // Above the buttons, once a document is saved: where it went, a link to its folder.
    L_saved = makeLabel(Panel2, "L_saved", QString(), QRect(16, 1, 609, 14));
    L_saved->setTextFormat(Qt::RichText);
    L_saved->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    L_saved->hide();
    connect(L_saved, &QLabel::linkActivated, this, guardedSlot([this] { ui::openFolder(m_savedFolder); }));
    // Tab through the footer as it stands: its line, then its buttons left to right.
    ui::chainFocus({L_saved, Button4, B_table, Button1, Button2, Button3});
    connect(B_table, &QPushButton::clicked, this, guardedSlot([this] { B_tableClick(); }));
    connect(Button4, &QPushButton::clicked, this, guardedSlot([this] { Button4Click(); }));
    connect(Button1, &QPushButton::clicked, this, guardedSlot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guardedSlot([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, guardedSlot([this] { Button3Click(); }));
    buildCardLine();
}

void TForm3::setTemplateName(const QString& name)
{
    L_name->setText(name);
}

void TForm3::prepareRefill(const QStringList& values, const QString& line)
{
    m_refillValues = values;
    m_refillLine = line;
}

QList<ui::Panel*> TForm3::blocks() const
{
    return m_blocks->blocks();
}

QList<QWidget*> TForm3::fieldEdits() const
{
    QList<QWidget*> result;
    for (ui::Panel* block : blocks())
        result.append(generation::fieldEditsOf(block));
    return result;
}

void TForm3::FormShow()
{
    using namespace generation;
    store::TemplateStore& store = m_catalogue.store();

    const bool standard = store.get_template_kind(m_doc) == store::standardKind();
    Label2->setVisible(!standard);
    Ed_naz->setVisible(!standard);
    B_table->setVisible(!standard);

    L_saved->hide();
    L_saved->clear();
    ScrollBar1->setValue(0);
    const QList<templates::NewCategory> categories = templates::fieldsInAnchorOrder(store, L_name->text());
    m_fields = {store.template_keys(L_name->text()).value(0), L_name->text(),
                standard ? store::standardKind() : store::clientKind(), templates::fieldList(categories)};
    const int numberField = m_fields.numberField();
    m_numberEdit = nullptr;
    qsizetype k = 0; // the field's place in anchor order, in m_fields.fields
    ui::Panel* previous = nullptr;
    for (const templates::NewCategory& category : categories) {
        m_blocks->rememberValue();

        const int y = previous ? ui::tagOf(previous) + previous->height() + blockGap : 0;
        ui::Panel* block = makePanel(P_osn, nullptr, QRect(0, y, blockWidth, 40));
        block->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        ui::setTag(block, y);

        const QStringList& fields = category.fields;
        if (category.repeating) {
            addGridBlock(block, category);
            k += fields.size();
        } else {
            const BlockPlan plan = planBlock(int(fields.size()));
            // The category's name wraps within its column, on the lines the block holds.
            ui::makeElidedLabel(block, nullptr, category.name, categoryLabelPlace(plan.height), true);
            block->resize(blockWidth, plan.height);
            for (qsizetype i = 0; i < fields.size(); ++i) {
                const FieldPlace& where = plan.fields.at(i);
                // Each of the field's kind, checked as it is typed (an account with its block's БИК).
                QWidget* edit = makeFieldEdit(block, where.edit, templates::kindOf(category.types.value(i)), fields.at(i));
                onFieldChanged(edit, this, [block] { checkBlock(block); });
                if (where.caption)
                    ui::makeElidedLabel(block, nullptr, fields.at(i), *where.caption);
                if (k++ == numberField)
                    m_numberEdit = qobject_cast<QLineEdit*>(edit); // a Номер field's edit is a line edit
            }
            addCardButtons(block, category.name, fields);
        }
        block->show();

        ScrollBar1->setMaximum(scrollMaximumFor(y + block->height()));
        previous = block;
    }

    fillRememberedBlocks();

    if (!standard)
        offerNumber();
    // "Заполнить снова": the values of a document made before, and what found no field.
    refillBlocks();
    if (!m_refillLine.isEmpty()) {
        L_saved->setText(m_refillLine.toHtmlEscaped());
        L_saved->setToolTip(m_refillLine);
        L_saved->show();
    }
    m_refillValues.clear();
    m_refillLine.clear();

    // The keyboard starts at the document's name.
    if (!standard)
        Ed_naz->setFocus(Qt::OtherFocusReason);
    chainFields();
}

void TForm3::refillBlocks()
{
    // A field's value goes to its edit; a grid takes each of its columns' values one a line,
    // a row for each line.
    qsizetype k = 0; // the field's place in anchor order
    for (ui::Panel* block : blocks()) {
        if (generation::RowGrid* grid = gridOf(block)) {
            const qsizetype columns = grid->category().fields.size();
            QList<QStringList> rows;
            for (qsizetype c = 0; c < columns; ++c) {
                const QStringList lines = m_refillValues.value(k + c).split(QLatin1Char('\n'));
                for (qsizetype r = 0; r < lines.size(); ++r) {
                    while (rows.size() <= r)
                        rows.append(QStringList(columns, QString()));
                    rows[r][c] = lines.at(r);
                }
            }
            if (k < m_refillValues.size())
                grid->setRows(rows);
            k += columns;
            continue;
        }
        for (QWidget* edit : generation::fieldEditsOf(block)) {
            const QString value = m_refillValues.value(k++);
            if (edit != m_numberEdit && !value.isEmpty())
                generation::setFieldText(edit, value); // a long value from its start
        }
    }
}

void TForm3::chainFields()
{
    // Tab leads from the document's name through the blocks as they read, each block's buttons
    // (a block's card buttons left of its name, a grid's beside it) and then its fields in
    // anchor order, which is the order they stand in (a grid's cells row after row), then to
    // the footer.
    QList<QWidget*> order{Ed_naz};
    for (ui::Panel* block : blocks()) {
        for (QPushButton* button : ui::childrenOfKind<QPushButton>(block))
            order.append(button);
        order.append(generation::fieldEditsOf(block));
        if (const generation::RowGrid* grid = gridOf(block))
            order.append(grid->cells());
    }
    order.append(L_saved);
    ui::chainFocus(order);
}

generation::RowGrid* TForm3::gridOf(const ui::Panel* block)
{
    return block->findChild<generation::RowGrid*>(QString(), Qt::FindDirectChildrenOnly);
}

void TForm3::addGridBlock(ui::Panel* block, const templates::NewCategory& category)
{
    using namespace generation;
    block->setProperty("category", category.name);
    auto* grid = new RowGrid(category, block);
    const GridBlockPlan plan = planGridBlock(grid->rowCount(), grid->hasTotals());
    ui::makeElidedLabel(block, nullptr, category.name, plan.label);
    const auto button = [&](const char* name, const QString& text, const QString& tip, const QRect& at, auto action) {
        QPushButton* made = ui::makeButton(block, name, text, at);
        made->setToolTip(tip);
        // A click leaves the focus in the cell, whose row it acts on; Tab still reaches it.
        made->setFocusPolicy(Qt::TabFocus);
        connect(made, &QPushButton::clicked, this, guardedSlot(action));
    };
    button("add_row", QStringLiteral("Добавить строку"), QStringLiteral("Новая строка в конце (Enter в последней ячейке)"),
           plan.addRow, [grid] { grid->addRow(); });
    button("remove_row", QStringLiteral("Удалить строку"), QStringLiteral("Удалить текущую строку (Ctrl+Delete)"), plan.removeRow,
           [grid] { grid->removeCurrentRow(); });
    button("row_up", QStringLiteral("Выше"), QStringLiteral("Поднять текущую строку"), plan.rowUp, [grid] { grid->moveCurrentRow(-1); });
    button("row_down", QStringLiteral("Ниже"), QStringLiteral("Опустить текущую строку"), plan.rowDown,
           [grid] { grid->moveCurrentRow(1); });
    grid->setGeometry(QRect(plan.grid.topLeft(), QSize(plan.grid.width(), grid->height())));
    block->resize(blockWidth, plan.height);
    connect(grid, &RowGrid::rowsChanged, this, guardedSlot([this] { layoutBlocks(); }));
    connect(grid, &RowGrid::cellFocused, this, [this](QWidget* cell) { focusMovedByKeyboard(cell); });
}

void TForm3::layoutBlocks()
{
    using namespace generation;
    // A grid's block follows its rows; every block below moves with it.
    int y = 0;
    for (ui::Panel* block : blocks()) {
        if (const RowGrid* grid = gridOf(block))
            block->resize(blockWidth, planGridBlock(grid->rowCount(), grid->hasTotals()).height);
        ui::setTag(block, y);
        y += block->height() + blockGap;
    }
    ScrollBar1->setMaximum(scrollMaximumFor(y - blockGap));
    m_blocks->placeBlocks();
    chainFields();
}

bool TForm3::enterInField(QWidget* field)
{
    const QList<QWidget*> fields = QList<QWidget*>{Ed_naz} + fieldEdits();
    const qsizetype at = fields.indexOf(field);
    if (at < 0)
        return false;
    QWidget* next = fields.at((at + 1) % fields.size());
    next->setFocus(Qt::TabFocusReason);
    focusMovedByKeyboard(next);
    return true;
}

void TForm3::focusMovedByKeyboard(QWidget* focused)
{
    m_blocks->showBlockOf(focused, generation::contentHeight);
}

void TForm3::ScrollBar1Change()
{
    m_blocks->placeBlocks();
}

void TForm3::freeBlocks()
{
    m_blocks->removeBlocks();
}

// QDialog::reject calls the virtual done, which runs freeBlocks again before the dialog is hidden.
void TForm3::Button4Click()
{
    freeBlocks();
    reject();
}

void TForm3::FormClose()
{
    Button4Click();
}

void TForm3::done(int result)
{
    // Printing, or documents being made from a table: the window stays open until they end.
    if (m_busy)
        return;
    // Every way out of the window frees the blocks.
    freeBlocks();
    QDialog::done(result);
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Running FormShow then would add a second set of blocks and lose nothing of the
    // first, doubling the fields.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TForm3::closeEvent(QCloseEvent* event)
{
    // Tested before FormClose, because Button4Click frees the blocks before done gets to its own
    // test of m_busy.
    if (m_busy) {
        event->ignore();
        return;
    }
    ui::guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

} // namespace vormid
