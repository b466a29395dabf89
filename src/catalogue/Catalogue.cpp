// The catalogue list of the main window: the four builders, one entry per template,
// scrolling, the hover marks and closing the rename edits.

#include "app/TForm1.h"

#include "EntryControls.h"
#include "app/Ui.h"
#include "TemplateStore.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace vormid {

namespace {

constexpr int kNameTag = 1001;
constexpr int kDescriptionTag = 1000;
constexpr int kFirstEntryY = 110;
constexpr int kEntryStep = 80;

QFont renameButtonFont(QFont font)
{
    font.setItalic(true);
    font.setUnderline(true);
    return font;
}

} // namespace

// Runs a handler of an entry control, so that removing the entries meanwhile defers
// deleting them.
template <class Handler>
void TForm1::connectEntryClick(QPushButton* button, Handler handler)
{
    connect(button, &QPushButton::clicked, this, [this, handler] {
        QScopedValueRollback<int> running(m_entryHandlers, m_entryHandlers + 1);
        ui::guarded(handler);
    });
}

// ---------------------------------------------------------------- the builders

// skr, then nill_el. The entries go before the pages are hidden: hiding the page first
// would hide every shown entry one by one only to delete it next, and a focus moved by
// hiding a bar would walk past every control of every entry. Nothing is painted in between,
// so the user sees the same. Only when the focus is in an entry (a rename under way) does
// the page hide first, so that the focus moves on from it as before instead of being dropped.
void TForm1::hidePagesAndEntries()
{
    if (!P_examp_act->isAncestorOf(QApplication::focusWidget()) && !P_examp_act->isAncestorOf(focusWidget()))
        nill_el();
    skr();
    nill_el();
}

void TForm1::B_ollClick()
{
    hidePagesAndEntries();
    const QList<store::TemplateRow> rows = m_store->list_templates(store::TemplateFilter::all());
    P_examp_act->show();
    P_type->show();
    Panel1->show();
    showList(rows);
}

void TForm1::B_standartClick()
{
    nill_el();
    showList(m_store->list_templates(store::TemplateFilter::ofKind(store::standardKind())));
}

void TForm1::B_clientClick()
{
    nill_el();
    showList(m_store->list_templates(store::TemplateFilter::ofKind(store::clientKind())));
}

void TForm1::B_searchClick()
{
    nill_el();
    P_examp_act->show();
    // The text is used as typed: blanks are a search text like any other.
    const QString text = Ed_search->text();
    showList(m_store->list_templates(text.isEmpty() ? store::TemplateFilter::all()
                                                    : store::TemplateFilter::nameContains(text)));
}

void TForm1::showList(const QList<store::TemplateRow>& rows)
{
    const int n = int(rows.size());
    ScrollBar1->setVisible(n >= 5);
    // 80n - 370 puts the last entry's bottom at 470; below five entries it would be
    // negative, and the range must still start at 0.
    ScrollBar1->setRange(0, std::max(0, kEntryStep * n - 370));
    // A new list starts at the top, so the bar agrees with the places the entries get.
    ScrollBar1->setValue(0);
    for (int k = 0; k < n; ++k)
        createEntry(k, rows[k].name, rows[k].description);
}

void TForm1::createEntry(int k, const QString& name, const QString& description)
{
    auto* pod = new catalogue::EntryPanel(P_examp_act);
    pod->setGeometry(10, kFirstEntryY + kEntryStep * k, 410, 70);
    pod->setFrameShape(QFrame::StyledPanel);
    pod->setBackgroundRole(QPalette::AlternateBase);
    pod->setAutoFillBackground(true);
    pod->setMouseTracking(true);
    connect(pod, &ui::Panel::mouseMoved, this, [this, pod] { ui::guarded([this, pod] { move_pod(pod); }); });

    // The picture and the labels let the pointer through to the entry, so that a move over
    // them counts as a move over the entry.
    auto* kar = new catalogue::EntryLabel(pod);
    kar->setAttribute(Qt::WA_TransparentForMouseEvents);
    kar->setGeometry(10, 10, 50, 50);
    kar->setPixmap(m_entryPicture);

    auto* nameLabel = new catalogue::EntryLabel(pod);
    nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setText(name);
    nameLabel->setGeometry(70, 10, 250, 17);
    ui::setTag(nameLabel, kNameTag);

    auto* red = new QPushButton(QStringLiteral("Редактировать"), pod);
    red->setGeometry(180, 30, 100, 22);
    red->hide();
    connectEntryClick(red, [this] { red_click(); });

    auto* form = new QPushButton(QStringLiteral("Формировать"), pod);
    form->setGeometry(70, 30, 100, 22);
    form->hide();
    connectEntryClick(form, [this, form] { Form_click(form); });

    auto* izm = new QPushButton(QStringLiteral("Изменить"), pod);
    izm->setGeometry(327, 3, 80, 22);
    izm->hide();
    // The font style is this button's own, not its style's: italic and underlined.
    izm->setFont(renameButtonFont(font()));
    connectEntryClick(izm, [this, izm] { izm_click(izm); });

    auto* opis = new catalogue::EntryLabel(pod);
    opis->setAttribute(Qt::WA_TransparentForMouseEvents);
    opis->setTextFormat(Qt::PlainText);
    opis->setText(description);
    opis->setGeometry(70, 30, 330, 34);
    opis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    opis->setWordWrap(true);
    ui::setTag(opis, kDescriptionTag);

    auto* edIzm = new catalogue::RenameEdit(pod);
    edIzm->setGeometry(70, 10, 250, 22);
    edIzm->hide();
    connect(edIzm, &catalogue::RenameEdit::focusLeft, this,
            [this, edIzm] { ui::guarded([this, edIzm] { ed_izmexit(edIzm); }); });
    connect(edIzm, &catalogue::RenameEdit::keyDown, this,
            [this, edIzm](int key) { ui::guarded([this, edIzm, key] { ed_izm_down(edIzm, key); }); });

    pod->show();
}

// ---------------------------------------------------------------- removing and closing

void TForm1::nill_el()
{
    m_hoveredEntry = nullptr;
    // The scroll bar goes to the end of the page's children meanwhile, so that each entry
    // removed is the first child: removing the first is cheap, removing from the middle of
    // ten thousand is not. It is the first child again afterwards.
    ScrollBar1->raise();
    // The walk reads the page's own list, not a copy: the first removal would detach a copy,
    // and releasing its 80 kB at the end makes the allocator merge at once every small block
    // the entries gave back.
    const QObjectList& children = P_examp_act->children();
    for (qsizetype i = 0; i < children.size();) {
        auto* entry = qobject_cast<ui::Panel*>(children.at(i));
        if (!entry) {
            ++i; // ScrollBar1 stays
            continue;
        }
        // Either way the entry leaves the list at once, and the same place is read again.
        if (m_entryHandlers > 0)
            ui::detachAndDelete(entry); // the running handler's control must outlive it
        else
            delete entry;
    }
    ScrollBar1->lower();
}

void TForm1::nill_naz()
{
    for (QObject* child : P_examp_act->children()) {
        if (!qobject_cast<ui::Panel*>(child))
            continue;
        for (QObject* control : child->children()) {
            if (auto* edit = qobject_cast<QLineEdit*>(control))
                edit->hide(); // a focused edit empties itself as the focus leaves it
        }
    }
}

// ---------------------------------------------------------------- scrolling and hover

void TForm1::ScrollBar1Change()
{
    const double p = ScrollBar1->value();
    int k = 0;
    for (QObject* child : P_examp_act->children()) {
        auto* entry = qobject_cast<ui::Panel*>(child);
        if (!entry)
            continue;
        entry->move(entry->x(), int(std::lround((3 + k) * 80.0 - p - 130)));
        ++k;
    }
}

void TForm1::move_pod(QWidget* entry)
{
    // Every other entry already shows its description: only the entry that had the buttons
    // and the one under the pointer change.
    if (m_hoveredEntry == entry)
        return;
    if (m_hoveredEntry)
        setEntryHover(m_hoveredEntry, false);
    setEntryHover(entry, true);
    m_hoveredEntry = entry;
}

void TForm1::P_examp_actMouseMove()
{
    if (m_hoveredEntry)
        setEntryHover(m_hoveredEntry, false);
    m_hoveredEntry = nullptr;
}

void TForm1::setEntryHover(QWidget* entry, bool hovered)
{
    for (QObject* child : entry->children()) {
        if (auto* button = qobject_cast<QPushButton*>(child))
            button->setVisible(hovered);
        else if (auto* label = qobject_cast<QLabel*>(child); label && ui::tagOf(label) == kDescriptionTag)
            label->setVisible(!hovered);
    }
}

// ---------------------------------------------------------------- search edit

void TForm1::Ed_searchKeyDown(int key)
{
    if (key == 13)
        B_searchClick();
}

} // namespace vormid
