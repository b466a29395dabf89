#include "catalogue/CatalogueList.h"

#include "app/Controls.h"
#include "app/TForm1.h"
#include "app/Ui.h"
#include "catalogue/EntryControls.h"
#include "templates/PathRules.h"
#include "templates/TemplateRename.h"

#include <QApplication>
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
// About the height the entries are seen in.
constexpr int kPageStep = 370;

QFont renameButtonFont(QFont font)
{
    font.setItalic(true);
    font.setUnderline(true);
    return font;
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

CatalogueList::CatalogueList(TForm1& form, QWidget* page, QScrollBar* bar, QPixmap entryPicture)
    : QObject(&form)
    , m_form(form)
    , m_page(page)
    , m_bar(bar)
    , m_entryPicture(std::move(entryPicture))
{
    m_bar->setSingleStep(0);
    m_bar->setPageStep(kPageStep);
    m_bar->setRange(0, 0);
    m_page->installEventFilter(this);
}

bool CatalogueList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::Wheel && m_bar->isVisible()) {
        // The wheel over the list moves the bar by one entry per notch.
        const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        if (notches != 0)
            m_bar->setValue(m_bar->value() - notches * kEntryStep);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Runs a handler of an entry control, so that removing the entries meanwhile defers
// deleting them.
template <class Handler>
void CatalogueList::connectEntryClick(QPushButton* button, Handler handler)
{
    connect(button, &QPushButton::clicked, this, [this, handler] {
        QScopedValueRollback<int> running(m_entryHandlers, m_entryHandlers + 1);
        ui::guarded(handler);
    });
}

// ---------------------------------------------------------------- building and removing

void CatalogueList::show(const QList<store::TemplateRow>& rows)
{
    const int n = int(rows.size());
    m_bar->setVisible(n >= 5);
    m_bar->setRange(0, scrollMaximum(n));
    // A new list starts at the top, so the bar agrees with the places the entries get.
    m_bar->setValue(0);
    for (int k = 0; k < n; ++k)
        createEntry(k, rows[k]);
}

namespace {
const char* const kTemplateKey = "templateKey";
}

qint64 CatalogueList::templateKey(const QWidget* entry)
{
    return entry ? entry->property(kTemplateKey).toLongLong() : 0;
}

void CatalogueList::showTemplate(QWidget* entry, const QString& name, const QString& description)
{
    for (QLabel* label : ui::childrenOfKind<QLabel>(entry)) {
        if (ui::tagOf(label) == ui::kNameTag)
            label->setText(name);
        else if (ui::tagOf(label) == ui::kDescriptionTag)
            label->setText(description);
    }
}

void CatalogueList::removeEntry(QWidget* entry)
{
    if (m_hoveredEntry == entry)
        m_hoveredEntry = nullptr;
    if (m_entryHandlers > 0)
        ui::detachAndDelete(entry); // the running handler's control must outlive it
    else
        delete entry;
    const int n = int(ui::childrenOfKind<ui::Panel>(m_page).size());
    m_bar->setVisible(n >= 5);
    m_bar->setRange(0, scrollMaximum(n));
    placeEntries();
}

void CatalogueList::createEntry(int k, const store::TemplateRow& row)
{
    const QString& name = row.name;
    const QString& description = row.description;
    auto* pod = new EntryPanel(m_page);
    pod->setProperty(kTemplateKey, row.key);
    pod->setGeometry(entryGeometry(k, 0));
    pod->setFrameShape(QFrame::StyledPanel);
    pod->setBackgroundRole(QPalette::AlternateBase);
    pod->setAutoFillBackground(true);
    pod->setMouseTracking(true);
    connect(pod, &ui::Panel::mouseMoved, this, [this, pod] { ui::guarded([this, pod] { m_form.move_pod(pod); }); });

    // The picture and the labels let the pointer through to the entry, so that a move over
    // them counts as a move over the entry.
    auto* kar = new EntryLabel(pod);
    kar->setAttribute(Qt::WA_TransparentForMouseEvents);
    kar->setGeometry(10, 10, 50, 50);
    kar->setPixmap(m_entryPicture);

    auto* nameLabel = new EntryLabel(pod);
    nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setText(name);
    nameLabel->setGeometry(70, 10, 250, 17);
    ui::setTag(nameLabel, ui::kNameTag);

    auto* red = new QPushButton(QStringLiteral("Редактировать"), pod);
    red->setGeometry(180, 30, 100, 22);
    red->hide();
    connectEntryClick(red, [this, red] { m_form.red_click(red); });

    auto* form = new QPushButton(QStringLiteral("Формировать"), pod);
    form->setGeometry(70, 30, 100, 22);
    form->hide();
    connectEntryClick(form, [this, form] { m_form.Form_click(form); });

    auto* izm = new QPushButton(QStringLiteral("Изменить"), pod);
    izm->setGeometry(327, 3, 80, 22);
    izm->hide();
    // The font style is this button's own, not its style's: italic and underlined.
    izm->setFont(renameButtonFont(m_form.font()));
    connectEntryClick(izm, [this, izm] { m_form.izm_click(izm); });

    auto* opis = new EntryLabel(pod);
    opis->setAttribute(Qt::WA_TransparentForMouseEvents);
    opis->setTextFormat(Qt::PlainText);
    opis->setText(description);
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
            [this, edIzm](int key) { ui::guarded([this, edIzm, key] { m_form.ed_izm_down(edIzm, key); }); });

    pod->show();
}

void CatalogueList::clear()
{
    m_hoveredEntry = nullptr;
    // The scroll bar goes to the end of the page's children meanwhile, so that each entry
    // removed is the first child: removing the first is cheap, removing from the middle of
    // ten thousand is not. It is the first child again afterwards.
    m_bar->raise();
    // The walk reads the page's own list, not a copy: the first removal would detach a copy,
    // and releasing its 80 kB at the end makes the allocator merge at once every small block
    // the entries gave back.
    const QObjectList& children = m_page->children();
    for (qsizetype i = 0; i < children.size();) {
        auto* entry = qobject_cast<ui::Panel*>(children.at(i));
        if (!entry) {
            ++i; // the scroll bar stays
            continue;
        }
        // Either way the entry leaves the list at once, and the same place is read again.
        if (m_entryHandlers > 0)
            ui::detachAndDelete(entry); // the running handler's control must outlive it
        else
            delete entry;
    }
    m_bar->lower();
}

bool CatalogueList::hasFocus() const
{
    return m_page->isAncestorOf(QApplication::focusWidget()) || m_page->isAncestorOf(m_form.focusWidget());
}

// ---------------------------------------------------------------- scrolling and hover

void CatalogueList::placeEntries()
{
    const int scroll = m_bar->value();
    int k = 0;
    for (QObject* child : m_page->children()) {
        auto* entry = qobject_cast<ui::Panel*>(child);
        if (!entry)
            continue;
        entry->move(entryGeometry(k, scroll).topLeft());
        ++k;
    }
}

void CatalogueList::hover(QWidget* entry)
{
    // Every other entry already shows its description: only the entry that had the buttons
    // and the one under the pointer change.
    if (m_hoveredEntry == entry)
        return;
    if (m_hoveredEntry)
        setEntryHover(m_hoveredEntry, false);
    if (entry)
        setEntryHover(entry, true);
    m_hoveredEntry = entry;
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
    for (QObject* child : m_page->children()) {
        if (!qobject_cast<ui::Panel*>(child))
            continue;
        for (QObject* control : child->children()) {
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
    label->setText(newName);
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
