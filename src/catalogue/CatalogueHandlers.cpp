// The main window's handlers of the catalogue: the four builders, scrolling, the hover marks
// and closing the rename edits. The entries and their state are the CatalogueList's.

#include "app/TForm1.h"

#include "app/DocumentIcon.h"
#include "app/Ui.h"
#include "catalogue/CatalogueList.h"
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

// skr, then nill_el. The entries go before the pages are hidden: hiding the page first
// would hide every shown entry one by one only to delete it next, and a focus moved by
// hiding a bar would walk past every control of every entry. Nothing is painted in between,
// so the user sees the same. Only when the focus is in an entry (a rename under way) does
// the page hide first, so that the focus moves on from it as before instead of being dropped.
void TForm1::hidePagesAndEntries()
{
    if (!m_list->hasFocus())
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
    m_list->show(rows);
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

void TForm1::Ed_searchKeyDown(int key)
{
    if (key == 13)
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
