#include "catalogue/CatalogueList.h"

#include "app/Controls.h"
#include "app/TForm1.h"
#include "app/Ui.h"
#include "catalogue/EntryControls.h"
#include "templates/PathRules.h"
#include "templates/TemplateRename.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace vormid::catalogue {

namespace {

// The last entry may be scrolled up until its bottom is here.
constexpr int kListBottom = 470;
// The page shows entries between its bars and its lower edge.
constexpr int kBarsBottom = 104;
constexpr int kPageBottom = 481;
// About the height the entries are seen in; Page Up and Page Down move by its whole entries.
constexpr int kPageStep = 370;
constexpr int kPageEntries = kPageStep / kEntryStep;

QFont renameButtonFont(QFont font)
{
    font.setItalic(true);
    font.setUnderline(true);
    return font;
}

const char* const kTemplateKey = "templateKey";

// The panel of an entry that holds widget, or nullptr.
EntryPanel* entryHolding(QWidget* widget)
{
    while (widget && !qobject_cast<EntryPanel*>(widget))
        widget = widget->parentWidget();
    return static_cast<EntryPanel*>(widget);
}

} // namespace

QRect entryGeometry(int k, int scroll)
{
    return QRect(10, kFirstEntryY + kEntryStep * k - scroll, 410, kEntryHeight);
}

int scrollMaximum(int n)
{
    // Below five entries it would be negative, and the range must still start at 0.
    return n == 0 ? 0 : std::max(0, entryGeometry(n - 1, 0).bottom() + 1 - kListBottom);
}

SeenEntries seenEntries(int n, int scroll)
{
    // Entry k meets the page below the bars when its bottom lies below 104 and its top above 481.
    const int belowBars = kBarsBottom - kEntryHeight - kFirstEntryY + scroll; // 80k must exceed this
    SeenEntries seen;
    seen.first = belowBars < 0 ? 0 : belowBars / kEntryStep + 1;
    seen.last = std::min(n - 1, (kPageBottom - 1 - kFirstEntryY + scroll) / kEntryStep);
    return seen;
}

int scrollToShow(int k, int scroll, int maximum)
{
    const QRect place = entryGeometry(k, scroll);
    int wanted = scroll;
    if (place.top() < kBarsBottom)
        wanted = entryGeometry(k, 0).top() - kFirstEntryY; // at the top, where the first entry starts
    else if (place.bottom() >= kPageBottom)
        wanted = entryGeometry(k, 0).bottom() + 1 - kListBottom; // at the bottom, where the last one ends
    return std::clamp(wanted, 0, maximum);
}

CatalogueList::CatalogueList(TForm1& form, QWidget* page, QScrollBar* bar, QPixmap entryPicture)
    : QObject(&form)
    , m_form(form)
    , m_page(page)
    , m_bar(bar)
    , m_entryPicture(std::move(entryPicture))
{
    m_bar->setPageStep(kPageStep);
    // The keyboard reaches the list through Tab (and Down from the search edit); a click on
    // an entry leaves the focus where it was, as it always has.
    m_page->setFocusPolicy(Qt::NoFocus);
    m_page->installEventFilter(this);
}

bool CatalogueList::eventFilter(QObject* watched, QEvent* event)
{
    // An entry's button takes the arrow keys for itself; on a button of the list they move
    // through the list.
    if (event->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched)) {
        if (listKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
    if (watched != m_page)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel:
        if (!m_bar->isVisible())
            break;
        {
            // The wheel over the list moves the bar by one entry per notch.
            const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
            if (notches != 0)
                m_bar->setValue(m_bar->value() - notches * kEntryStep);
        }
        return true;
    case QEvent::FocusIn:
        if (m_current < 0 && !m_rows.isEmpty())
            setCurrentEntry(firstWhollySeen());
        [[fallthrough]];
    case QEvent::FocusOut:
        if (QWidget* current = entryWidget(m_current))
            current->update();
        break;
    case QEvent::KeyPress:
        if (listKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Runs a handler of an entry control, so that removing the entries meanwhile defers
// deleting them, and scrolling keeps the entry's panel.
template <class Handler>
void CatalogueList::connectEntryClick(EntryPanel* entry, QPushButton* button, Handler handler)
{
    connect(button, &QPushButton::clicked, this, [this, entry, handler] {
        QScopedValueRollback<int> running(m_entryHandlers, m_entryHandlers + 1);
        const QPointer<EntryPanel> outer = m_handlerEntry;
        if (m_entryHandlers == 1)
            m_handlerEntry = entry;
        ui::guarded(handler);
        if (m_entryHandlers == 1)
            m_handlerEntry = outer;
    });
}

// ---------------------------------------------------------------- building and removing

void CatalogueList::show(const QList<store::TemplateRow>& rows)
{
    m_rows = rows;
    m_hovered = -1;
    m_current = -1;
    setUpBar();
    // A new list starts at the top, so the bar agrees with the places the entries get.
    m_bar->setValue(0);
    placeEntries();
}

void CatalogueList::setUpBar()
{
    const int n = count();
    m_bar->setVisible(n >= 5);
    m_bar->setRange(0, scrollMaximum(n));
    m_page->setFocusPolicy(n > 0 ? Qt::TabFocus : Qt::NoFocus);
}

void CatalogueList::dispose(EntryPanel* entry)
{
    if (m_entryHandlers > 0)
        ui::detachAndDelete(entry); // the running handler's control must outlive it
    else
        delete entry;
}

void CatalogueList::clear()
{
    m_rows.clear();
    m_hovered = -1;
    m_current = -1;
    std::vector<EntryPanel*> entries;
    entries.swap(m_entries);
    for (EntryPanel* entry : entries)
        dispose(entry);
}

EntryPanel* CatalogueList::createEntry()
{
    auto* pod = new EntryPanel(m_page);
    pod->setGeometry(entryGeometry(0, 0));
    pod->setFrameShape(QFrame::StyledPanel);
    pod->setBackgroundRole(QPalette::AlternateBase);
    pod->setAutoFillBackground(true);
    pod->setMouseTracking(true);
    connect(pod, &ui::Panel::mouseMoved, this, [this, pod] { ui::guarded([this, pod] { m_form.move_pod(pod); }); });

    // The picture and the labels let the pointer through to the entry, so that a move over
    // them counts as a move over the entry.
    auto* kar = new QLabel(pod);
    kar->setAttribute(Qt::WA_TransparentForMouseEvents);
    kar->setGeometry(10, 10, 50, 50);
    kar->setPixmap(m_entryPicture);

    auto* nameLabel = new ui::ElidedLabel(pod);
    nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setGeometry(70, 10, 250, 17);
    ui::setTag(nameLabel, ui::kNameTag);

    auto* red = new QPushButton(QStringLiteral("Редактировать"), pod);
    red->setGeometry(180, 30, 100, 22);
    red->hide();
    connectEntryClick(pod, red, [this, red] { m_form.red_click(red); });

    auto* form = new QPushButton(QStringLiteral("Формировать"), pod);
    form->setGeometry(70, 30, 100, 22);
    form->hide();
    connectEntryClick(pod, form, [this, form] { m_form.Form_click(form); });

    auto* izm = new QPushButton(QStringLiteral("Изменить"), pod);
    izm->setGeometry(327, 3, 80, 22);
    izm->hide();
    // The font style is this button's own, not its style's: italic and underlined.
    izm->setFont(renameButtonFont(m_form.font()));
    connectEntryClick(pod, izm, [this, izm] { m_form.izm_click(izm); });

    auto* opis = new ui::ElidedLabel(pod);
    opis->setAttribute(Qt::WA_TransparentForMouseEvents);
    opis->setTextFormat(Qt::PlainText);
    opis->setGeometry(70, 30, 330, 34);
    opis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    opis->setWordWrap(true);
    ui::setTag(opis, ui::kDescriptionTag);

    auto* edIzm = new RenameEdit(pod);
    edIzm->setGeometry(70, 10, 250, 22);
    edIzm->hide();
    connect(edIzm, &RenameEdit::focusLeft, this,
            [this, edIzm] { ui::guarded([this, edIzm] { m_form.ed_izmexit(edIzm); }); });
    connect(edIzm, &RenameEdit::keyDown, this,
            [this, edIzm](Qt::Key key) { ui::guarded([this, edIzm, key] { m_form.ed_izm_down(edIzm, key); }); });

    // Tab through an entry's buttons as they stand: "Изменить" at the top, then the two below.
    QWidget::setTabOrder(izm, form);
    QWidget::setTabOrder(form, red);
    for (QPushButton* button : {red, form, izm})
        button->installEventFilter(this);

    pod->show();
    return pod;
}

void CatalogueList::fillEntry(EntryPanel* panel, int k)
{
    const store::TemplateRow& row = m_rows.at(k);
    panel->setRow(k);
    showTemplate(panel, row.name, row.description);
    setEntryHover(panel, k == m_hovered);
    panel->setCurrent(k == m_current);
}

EntryPanel* CatalogueList::keptEntry() const
{
    if (m_handlerEntry)
        return m_handlerEntry;
    return hasFocus() ? entryHolding(m_form.focusWidget()) : nullptr;
}

QWidget* CatalogueList::entryWidget(int k) const
{
    for (EntryPanel* entry : m_entries) {
        if (entry->row() == k)
            return entry;
    }
    return nullptr;
}

int CatalogueList::entryIndex(const QWidget* entry)
{
    auto* panel = qobject_cast<const EntryPanel*>(entry);
    return panel ? panel->row() : -1;
}

qint64 CatalogueList::templateKey(const QWidget* entry)
{
    return entry ? entry->property(kTemplateKey).toLongLong() : 0;
}

void CatalogueList::showTemplate(QWidget* entry, const QString& name, const QString& description)
{
    const int k = entryIndex(entry);
    if (k < 0 || k >= count())
        return;
    store::TemplateRow& row = m_rows[k];
    row.name = name;
    row.description = description;
    entry->setProperty(kTemplateKey, row.key);
    for (QLabel* label : ui::childrenOfKind<QLabel>(entry)) {
        if (ui::tagOf(label) == ui::kNameTag)
            label->setText(name);
        else if (ui::tagOf(label) == ui::kDescriptionTag)
            label->setText(description);
    }
}

void CatalogueList::removeEntry(QWidget* entry)
{
    const int k = entryIndex(entry);
    if (k < 0 || k >= count())
        return;
    m_rows.removeAt(k);
    // The entries below move up one place; so do their marks.
    const auto moved = [k](int mark) { return mark == k ? -1 : mark > k ? mark - 1 : mark; };
    m_hovered = moved(m_hovered);
    m_current = moved(m_current);
    auto* panel = static_cast<EntryPanel*>(entry);
    m_entries.erase(std::find(m_entries.begin(), m_entries.end(), panel));
    if (m_handlerEntry == panel)
        m_handlerEntry = nullptr;
    dispose(panel);
    for (EntryPanel* other : m_entries) {
        if (other->row() > k)
            other->setRow(other->row() - 1);
    }
    setUpBar();
    placeEntries();
}

bool CatalogueList::hasFocus() const
{
    // The window's focus: the application's is none while another window is active.
    const QWidget* focus = m_form.focusWidget();
    return focus == m_page || m_page->isAncestorOf(focus);
}

// ---------------------------------------------------------------- scrolling and hover

void CatalogueList::placeEntries()
{
    const int scroll = m_bar->value();
    const SeenEntries seen = seenEntries(count(), scroll);
    EntryPanel* kept = keptEntry();

    // Panels whose entries went out of sight are handed to those that came into it.
    std::vector<EntryPanel*> placed;
    std::vector<EntryPanel*> free;
    for (EntryPanel* entry : m_entries) {
        const int k = entry->row();
        if ((k >= seen.first && k <= seen.last) || entry == kept)
            placed.push_back(entry);
        else
            free.push_back(entry);
    }
    for (int k = seen.first; k <= seen.last; ++k) {
        if (std::any_of(placed.begin(), placed.end(), [k](const EntryPanel* e) { return e->row() == k; }))
            continue;
        EntryPanel* entry = nullptr;
        if (!free.empty()) {
            entry = free.back();
            free.pop_back();
        } else {
            entry = createEntry();
        }
        fillEntry(entry, k);
        placed.push_back(entry);
    }
    for (EntryPanel* entry : free)
        dispose(entry);
    std::sort(placed.begin(), placed.end(), [](const EntryPanel* a, const EntryPanel* b) { return a->row() < b->row(); });

    // The page's children stand in list order behind the scroll bar, as the entries do.
    std::vector<EntryPanel*> childOrder;
    for (QObject* child : m_page->children()) {
        if (auto* entry = qobject_cast<EntryPanel*>(child))
            childOrder.push_back(entry);
    }
    if (childOrder != placed) {
        for (EntryPanel* entry : placed)
            entry->raise();
    }
    m_entries = std::move(placed);
    for (EntryPanel* entry : m_entries)
        entry->setGeometry(entryGeometry(entry->row(), scroll));
}

void CatalogueList::hover(QWidget* entry)
{
    // Every other entry already shows its description: only the entry that had the buttons
    // and the one under the pointer change.
    const int k = entryIndex(entry);
    if (k == m_hovered)
        return;
    if (QWidget* before = entryWidget(m_hovered))
        setEntryHover(before, false);
    if (entry)
        setEntryHover(entry, true);
    m_hovered = k;
    // The keyboard goes on from the entry the pointer is over.
    if (k >= 0 && k != m_current) {
        if (auto* before = static_cast<EntryPanel*>(entryWidget(m_current)))
            before->setCurrent(false);
        m_current = k;
        static_cast<EntryPanel*>(entry)->setCurrent(true);
    }
}

void CatalogueList::setEntryHover(QWidget* entry, bool hovered)
{
    for (QObject* child : entry->children()) {
        if (auto* button = qobject_cast<QPushButton*>(child))
            button->setVisible(hovered);
        else if (auto* label = qobject_cast<QLabel*>(child); label && ui::tagOf(label) == ui::kDescriptionTag)
            label->setVisible(!hovered);
    }
}

// ---------------------------------------------------------------- the keyboard

void CatalogueList::setCurrentEntry(int k)
{
    if (k < 0 || k >= count())
        return;
    // The focus stays on the list: the buttons of the entry left behind disappear.
    if (m_form.focusWidget() != m_page && hasFocus())
        m_page->setFocus(Qt::OtherFocusReason);
    if (auto* before = static_cast<EntryPanel*>(entryWidget(m_current)))
        before->setCurrent(false);
    m_current = k;
    m_bar->setValue(scrollToShow(k, m_bar->value(), m_bar->maximum()));
    placeEntries();
    QWidget* entry = entryWidget(k);
    static_cast<EntryPanel*>(entry)->setCurrent(true);
    hover(entry);
}

bool CatalogueList::enterFromSearch()
{
    if (m_rows.isEmpty())
        return false;
    m_page->setFocus(Qt::TabFocusReason);
    setCurrentEntry(m_current >= 0 ? m_current : firstWhollySeen());
    return true;
}

bool CatalogueList::listKey(QKeyEvent* event)
{
    // Keys typed into a rename edit reach the page too, once the edit has passed them on.
    QWidget* focus = m_form.focusWidget();
    const bool onList = focus == m_page;
    const bool onEntryButton = qobject_cast<QPushButton*>(focus) && entryHolding(focus);
    if ((!onList && !onEntryButton) || m_rows.isEmpty())
        return false;
    const int last = count() - 1;
    const int from = m_current;
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentEntry(std::max(0, from - 1));
        return true;
    case Qt::Key_Down:
        setCurrentEntry(std::min(last, from + 1));
        return true;
    case Qt::Key_PageUp:
        setCurrentEntry(std::max(0, from - kPageEntries));
        return true;
    case Qt::Key_PageDown:
        setCurrentEntry(std::min(last, std::max(0, from) + kPageEntries));
        return true;
    case Qt::Key_Home:
        setCurrentEntry(0);
        return true;
    case Qt::Key_End:
        setCurrentEntry(last);
        return true;
    default:
        break;
    }
    if (!onList || from < 0)
        return false;
    QWidget* entry = entryWidget(from);
    const auto press = [entry](const QString& text) {
        for (QPushButton* button : ui::childrenOfKind<QPushButton>(entry)) {
            if (button->text() == text) {
                button->click();
                return true;
            }
        }
        return false;
    };
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return press(QStringLiteral("Формировать"));
    if (event->key() == Qt::Key_F2)
        return press(QStringLiteral("Изменить"));
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const int next = nextStartingWith(text);
        if (next >= 0)
            setCurrentEntry(next);
        return true;
    }
    return false;
}

int CatalogueList::firstWhollySeen() const
{
    const int scroll = m_bar->value();
    const SeenEntries seen = seenEntries(count(), scroll);
    if (seen.first < seen.last && entryGeometry(seen.first, scroll).top() < kBarsBottom)
        return seen.first + 1;
    return seen.first;
}

int CatalogueList::nextStartingWith(const QString& text) const
{
    const int n = count();
    for (int i = 1; i <= n; ++i) {
        const int k = (std::max(m_current, -1) + i) % n;
        if (m_rows.at(k).name.startsWith(text, Qt::CaseInsensitive))
            return k;
    }
    return -1;
}

// ---------------------------------------------------------------- renaming

QLabel* CatalogueList::nameLabel(const QWidget* control)
{
    const QWidget* entry = control ? control->parentWidget() : nullptr;
    if (!entry)
        return nullptr;
    for (QObject* child : entry->children()) {
        if (auto* label = qobject_cast<QLabel*>(child); label && ui::tagOf(label) == ui::kNameTag)
            return label;
    }
    return nullptr;
}

void CatalogueList::closeRenameEdits()
{
    for (EntryPanel* entry : std::vector<EntryPanel*>(m_entries)) {
        for (QObject* control : entry->children()) {
            if (auto* edit = qobject_cast<QLineEdit*>(control))
                edit->hide(); // a focused edit empties itself as the focus leaves it
        }
    }
}

void CatalogueList::openRenameEdit(QWidget* button)
{
    closeRenameEdits();
    for (QObject* child : button->parentWidget()->children()) {
        if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            // The edit opens empty: the current name is not copied into it.
            edit->clear();
            edit->show();
            edit->setFocus(Qt::OtherFocusReason);
        }
    }
}

void CatalogueList::renameEditLeft(QLineEdit* edit)
{
    if (m_reportingRename)
        return; // the message about a refused name has the focus; the edit stays open
    edit->clear();
    edit->hide();
}

void CatalogueList::renameTyped(QLineEdit* edit)
{
    QLabel* label = nameLabel(edit);
    if (!label)
        return;
    const QString newName = templates::enteredName(edit->text());
    try {
        templates::renameTemplate(m_form.store(), m_form.templateFolder(), label->text(), newName);
    } catch (const std::exception& error) {
        reportRenameRefusal(edit, QString::fromUtf8(error.what()));
        return;
    }
    QWidget* entry = edit->parentWidget();
    const int k = entryIndex(entry);
    if (k >= 0 && k < count())
        showTemplate(entry, newName, m_rows.at(k).description);
    else
        label->setText(newName);
    // The focus goes back to the list, not on along the window's chain.
    if (edit->hasFocus())
        m_page->setFocus(Qt::OtherFocusReason);
    edit->hide();
    edit->clear();
}

void CatalogueList::reportRenameRefusal(QLineEdit* edit, const QString& text)
{
    // The edit stays open with what was typed, so the user can correct it.
    QPointer<QLineEdit> guard(edit);
    {
        QScopedValueRollback<bool> reporting(m_reportingRename, true);
        ui::showMessage(text);
    }
    if (guard && guard->isVisible())
        guard->setFocus(Qt::OtherFocusReason);
}

} // namespace vormid::catalogue
