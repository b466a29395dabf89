// The main window's handlers of the organisation page: the page's cards built below its
// header, their place in Tab's order, and the menu entry that shows the page. The lists and
// their state are the OrganisationPage's.

#include "app/TForm1.h"

#include "cards/OrganisationPage.h"

namespace vormid {

void TForm1::buildOrganisationPage()
{
    m_organisation = new cards::OrganisationPage(*this, P_org_act);
}

QList<QWidget*> TForm1::organisationFocusOrder() const
{
    return m_organisation->focusOrder();
}

void TForm1::P_orgClick()
{
    hidePagesAndEntries();
    P_org_act->show();
    setBevels(2);
    m_organisation->refresh();
}

} // namespace vormid
