#include "cards/CardWindow.h"

#include "app/Controls.h"
#include "app/Ui.h"
#include "app/Widgets.h"
#include "templates/CardRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vormid::cards {

namespace {

using ui::guardedSlot;

constexpr int kWidth = 560;
constexpr int kHeight = 480;

QString windowTitleOf(const store::Card& card)
{
    if (card.key == 0)
        return card.kind == store::CardKind::Own ? QStringLiteral("Новая карточка своей организации")
                                                 : QStringLiteral("Новый контрагент");
    return card.kind == store::CardKind::Own ? QStringLiteral("Своя организация") : QStringLiteral("Контрагент");
}

} // namespace

CardWindow::CardWindow(store::CardStore& cards, store::Card card, QWidget* parent)
    : ModalWindow(parent)
    , m_cards(cards)
    , m_card(std::move(card))
{
    setObjectName(QStringLiteral("FormCard"));
    setWindowTitle(windowTitleOf(m_card));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);

    ui::makeLabel(this, "Label_title", QStringLiteral("Название"), QRect(16, 18, 96, 17));
    Ed_title = ui::makeEdit(this, "Ed_title", QRect(120, 16, 424, 22));
    Ed_title->setText(m_card.title);
    Ed_title->setPlaceholderText(QStringLiteral("Например, ООО «Ромашка»"));
    connect(Ed_title, &QLineEdit::textEdited, this, [this] { changed(); });

    B_card_default = ui::makeButton(this, "B_card_default", QString(), QRect(120, 46, 200, 22));
    connect(B_card_default, &QPushButton::clicked, this, guardedSlot([this] { B_card_defaultClick(); }));

    ui::makeLabel(this, "Label_row_name", QStringLiteral("Строка"), QRect(20, 80, 170, 17));
    ui::makeLabel(this, "Label_row_value", QStringLiteral("Значение"), QRect(196, 80, 300, 17));
    P_rows = new QScrollArea(this);
    P_rows->setObjectName(QStringLiteral("P_rows"));
    P_rows->setGeometry(16, 100, 528, 292);
    P_rows->setWidgetResizable(true);
    P_rows->setFrameShape(QFrame::StyledPanel);
    m_rowsWidget = new QWidget;
    m_rowsWidget->setObjectName(QStringLiteral("P_rows_content"));
    m_rowsLayout = new QVBoxLayout(m_rowsWidget);
    m_rowsLayout->setContentsMargins(4, 4, 4, 4);
    m_rowsLayout->setSpacing(4);
    m_rowsLayout->addStretch(1);
    P_rows->setWidget(m_rowsWidget);
    for (const store::CardRow& row : m_card.rows)
        addRow(row.name, row.value);

    auto* add = ui::makeButton(this, "B_row_add", QStringLiteral("Добавить строку"), QRect(16, 400, 140, 24));
    connect(add, &QPushButton::clicked, this, guardedSlot([this] { B_row_addClick(); }));

    B_card_delete = ui::makeButton(this, "B_card_delete", QStringLiteral("Удалить карточку"), QRect(16, 442, 140, 24));
    B_card_delete->setVisible(m_card.key != 0);
    connect(B_card_delete, &QPushButton::clicked, this, guardedSlot([this] { B_card_deleteClick(); }));
    auto* cancel = ui::makeButton(this, "B_card_cancel", QStringLiteral("Отмена"), QRect(352, 442, 88, 24));
    connect(cancel, &QPushButton::clicked, this, guardedSlot([this] { reject(); }));
    auto* save = ui::makeButton(this, "B_card_save", QStringLiteral("Сохранить"), QRect(448, 442, 96, 24));
    connect(save, &QPushButton::clicked, this, guardedSlot([this] { B_card_saveClick(); }));

    showDefault();
    checkRows();
    m_modified = false;
}

void CardWindow::addRow(const QString& name, const QString& value)
{
    auto* row = new QWidget(m_rowsWidget);
    row->setObjectName(QStringLiteral("P_row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLineEdit* nameEdit = ui::makeEdit(row, "Ed_row_name", QRect());
    nameEdit->setText(name);
    nameEdit->setFixedWidth(170);
    QLineEdit* valueEdit = ui::makeEdit(row, "Ed_row_value", QRect());
    valueEdit->setText(value);
    valueEdit->setCursorPosition(0);
    QPushButton* remove = ui::makeButton(row, "B_row_remove", QStringLiteral("×"), QRect());
    remove->setFixedWidth(26);
    remove->setToolTip(QStringLiteral("Удалить строку"));
    layout->addWidget(nameEdit);
    layout->addWidget(valueEdit, 1);
    layout->addWidget(remove);
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row); // before the stretch
    connect(nameEdit, &QLineEdit::textChanged, this, [this] { changed(); });
    connect(valueEdit, &QLineEdit::textChanged, this, [this] { changed(); });
    connect(remove, &QPushButton::clicked, this, guardedSlot([this, row] { removeRowClick(row); }));
}

QList<QWidget*> CardWindow::rows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (QWidget* row = m_rowsLayout->itemAt(i)->widget())
            found.append(row);
    }
    return found;
}

QList<QWidget*> CardWindow::edits() const
{
    QList<QWidget*> found{Ed_title};
    for (QWidget* row : rows()) {
        found << row->findChild<QLineEdit*>(QStringLiteral("Ed_row_name"))
              << row->findChild<QLineEdit*>(QStringLiteral("Ed_row_value"));
    }
    return found;
}

bool CardWindow::enterInField(QWidget* field)
{
    const QList<QWidget*> order = edits();
    const qsizetype at = order.indexOf(field);
    if (at < 0)
        return false;
    QWidget* next = order.at((at + 1) % order.size());
    next->setFocus(Qt::TabFocusReason);
    focusMovedByKeyboard(next);
    return true;
}

void CardWindow::focusMovedByKeyboard(QWidget* focused)
{
    if (m_rowsWidget->isAncestorOf(focused))
        P_rows->ensureWidgetVisible(focused);
}

store::Card CardWindow::shown() const
{
    store::Card card = m_card;
    card.title = Ed_title->text();
    card.rows.clear();
    for (QWidget* row : rows()) {
        card.rows.append({row->findChild<QLineEdit*>(QStringLiteral("Ed_row_name"))->text(),
                          row->findChild<QLineEdit*>(QStringLiteral("Ed_row_value"))->text()});
    }
    return templates::tidiedCard(std::move(card));
}

void CardWindow::checkRows()
{
    const store::Card card = shown();
    const QString bik = templates::cardValue(card, QStringLiteral("БИК")).value_or(QString());
    for (QWidget* row : rows()) {
        const QString name = row->findChild<QLineEdit*>(QStringLiteral("Ed_row_name"))->text();
        auto* value = row->findChild<QLineEdit*>(QStringLiteral("Ed_row_value"));
        ui::markProblem(value, templates::rowValueProblem(name, value->text(), bik));
    }
}

void CardWindow::changed()
{
    m_modified = true;
    checkRows();
}

void CardWindow::showDefault()
{
    const bool own = m_card.kind == store::CardKind::Own && m_card.key != 0;
    B_card_default->setVisible(own);
    B_card_default->setEnabled(!m_card.isDefault);
    B_card_default->setText(m_card.isDefault ? QStringLiteral("Основная карточка") : QStringLiteral("Сделать основной"));
}

void CardWindow::B_row_addClick()
{
    addRow({}, {});
    QWidget* row = rows().last();
    auto* name = row->findChild<QLineEdit*>(QStringLiteral("Ed_row_name"));
    name->setFocus(Qt::OtherFocusReason);
    P_rows->ensureWidgetVisible(row);
    m_modified = true;
}

void CardWindow::removeRowClick(QWidget* row)
{
    m_rowsLayout->removeWidget(row);
    ui::detachAndDelete(row);
    changed();
}

void CardWindow::B_card_saveClick()
{
    store::Card card = shown();
    const QStringList problems = templates::cardProblems(card);
    if (!problems.isEmpty()) {
        ui::showMessage(templates::cardProblemsMessage(problems));
        return;
    }
    try {
        if (card.key == 0)
            card = *m_cards.find_card(m_cards.add_card(card));
        else
            m_cards.update_card(card);
    } catch (const store::CardConflict&) {
        // The next save is the user's choice to keep what is typed over what was saved.
        if (const std::optional<store::Card> now = m_cards.find_card(m_card.key))
            m_card.version = now->version;
        ui::showMessage(store::cardChangedMessage()
                        + QStringLiteral(".\nВаши значения остались в окне. «Сохранить» ещё раз запишет их вместо "
                                         "сохранённых там, «Отмена» закроет окно без них."));
        return;
    } catch (const store::CardGone&) {
        if (!ui::askYesNo(store::cardGoneMessage() + QStringLiteral(". Сохранить её заново?")))
            return;
        card.key = 0;
        card = *m_cards.find_card(m_cards.add_card(card));
    }
    m_card = card;
    m_changedCards = true;
    m_modified = false;
    accept();
}

void CardWindow::B_card_deleteClick()
{
    if (!ui::askYesNo(QStringLiteral("Удалить карточку «%1»?").arg(m_card.title), ui::Answer::No))
        return;
    try {
        m_cards.remove_card(m_card.key, m_card.version);
    } catch (const store::CardConflict&) {
        ui::showMessage(store::cardChangedMessage()
                        + QStringLiteral(": она не удалена. Закройте окно и откройте карточку снова, чтобы увидеть "
                                         "её такой, какой её сохранили."));
        return;
    }
    m_changedCards = true;
    m_modified = false;
    accept();
}

void CardWindow::B_card_defaultClick()
{
    m_cards.set_default_card(m_card.key);
    m_card.isDefault = true;
    m_changedCards = true;
    showDefault();
}

void CardWindow::reject()
{
    if (m_modified && !ui::askYesNo(QStringLiteral("Закрыть карточку без сохранения? Изменения в ней пропадут."),
                                     ui::Answer::No))
        return;
    QDialog::reject();
}

} // namespace vormid::cards
