// The main window's handlers of the catalogue: the four builders, scrolling, the hover marks
// and closing the rename edits. The entries and their state are the CatalogueList's.

#include "app/TForm1.h"

#include "app/DocumentIcon.h"
#include "app/Ui.h"
#include "catalogue/CatalogueList.h"
#include "journal/JournalPage.h"
#include "store/TemplateStore.h"

#include <QImage>
#include <QLineEdit>
#include <QScrollBar>

namespace vormid {

void TForm1::buildCatalogueList(const QImage& icon)
{
    m_list = new catalogue::CatalogueList(
        *this, P_examp_act, ScrollBar1,
        QPixmap::fromImage(icon.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// ---------------------------------------------------------------- the builders

// The pages hide first, then the entries go. The focus, when it is on what they hide (the
// search edit, a rename under way), is kept by the window rather than handed along the
// chain to whatever comes next, a menu entry.
void TForm1::hidePagesAndEntries()
{
    QWidget* focus = focusWidget();
    for (QWidget* hidden : {static_cast<QWidget*>(P_journal_act), static_cast<QWidget*>(P_help_act),
                            static_cast<QWidget*>(P_examp_act), static_cast<QWidget*>(P_org_act),
                            static_cast<QWidget*>(P_nastr_act), static_cast<QWidget*>(P_type),
                            static_cast<QWidget*>(Panel1)}) {
        if (focus && hidden->isAncestorOf(focus)) {
            setFocus(Qt::OtherFocusReason);
            break;
        }
    }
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
    m_list->show(rows);
    // Back on the catalogue, the keyboard starts at the search again.
    if (!focusWidget() || focusWidget() == this)
        Ed_search->setFocus(Qt::OtherFocusReason);
}

void TForm1::B_standartClick()
{
    nill_el();
    m_list->show(m_store->list_templates(store::TemplateFilter::ofKind(store::standardKind())));
}

void TForm1::B_clientClick()
{
    nill_el();
    m_list->show(m_store->list_templates(store::TemplateFilter::ofKind(store::clientKind())));
}

void TForm1::B_searchClick()
{
    nill_el();
    P_examp_act->show();
    // The text is used as typed: blanks are a search text like any other.
    const QString text = Ed_search->text();
    m_list->show(m_store->list_templates(text.isEmpty() ? store::TemplateFilter::all()
                                                        : store::TemplateFilter::nameContains(text)));
}

bool TForm1::enterListFromSearch()
{
    return m_list->enterFromSearch();
}

void TForm1::Ed_searchKeyDown(Qt::Key key)
{
    if (key == Qt::Key_Return)
        B_searchClick();
}

// ---------------------------------------------------------------- the entries

void TForm1::nill_el()
{
    m_list->clear();
}

void TForm1::nill_naz()
{
    m_list->closeRenameEdits();
}

void TForm1::ScrollBar1Change()
{
    m_list->placeEntries();
}

void TForm1::move_pod(QWidget* entry)
{
    m_list->hover(entry);
}

void TForm1::P_examp_actMouseMove()
{
    m_list->hover(nullptr);
}

} // namespace vormid
