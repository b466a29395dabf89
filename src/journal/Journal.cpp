// The main window's handlers of the register's page: the page built, its place in Tab's order,
// the menu entry that shows it, and hiding it with the other pages. The list and its choices
// are the JournalPage's.

#include "app/TForm1.h"

#include "journal/JournalPage.h"

namespace vormid {

void TForm1::buildJournalPage()
{
    P_journal_act = new journal::JournalPage(*this, this);
    P_journal_act->setRefill([this](const store::JournalEntry& entry) { refillFromJournal(entry); });
}

QList<QWidget*> TForm1::journalFocusOrder() const
{
    return P_journal_act->tabOrder();
}

void TForm1::P_journalClick()
{
    hidePagesAndEntries();
    P_journal_act->show();
    setBevels(5);
    P_journal_act->open();
}

void TForm1::hideJournalPage()
{
    P_journal_act->hide();
}

} // namespace vormid
