#pragma once

// The main window: side menu, the five content pages, the catalogue bars and the folder
// settings. Its handlers are defined in the folder of the subsystem that owns them, in a file
// named after what the user does: app/TForm1.cpp (shell, menu, settings); catalogue/Listing
// (the builders, scrolling, hover, keys), Renaming ("Изменить"), Editing ("Редактировать"),
// Generating ("Формировать"), Adding ("Добавить"); cards/Organisation (the organisation
// page); journal/Journal (the register's page) and Refilling ("Заполнить снова"). The
// catalogue list's own state is a catalogue::CatalogueList, the organisation page's a
// cards::OrganisationPage, the register's a journal::JournalPage. The window is the catalogue the other two windows work
// on: its store and the folders its settings page shows.

#include "app/Controls.h"
#include "templates/Catalogue.h"

#include <QWidget>

#include <memory>

class QGraphicsEffect;
class QImage;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace vormid::store {
struct JournalEntry;
class TemplateStore;
}

namespace vormid {

class TForm2;
class TForm3;

namespace catalogue {
class CatalogueList;
}

namespace cards {
class OrganisationPage;
}

namespace journal {
class JournalPage;
}

class TForm1 : public QWidget, public templates::Catalogue
{
    Q_OBJECT
public:
    // Creates the window and runs FormCreate; the settings files, and the database file
    // unless db.txt names a server's, are taken from workingDirectory.
    explicit TForm1(const QString& workingDirectory = QStringLiteral("."), QWidget* parent = nullptr);
    ~TForm1() override;

    // The two other windows, created after this one (start-up order).
    void setForms(TForm2* form2, TForm3* form3);
    TForm2* form2() const { return m_form2; }
    TForm3* form3() const { return m_form3; }

    // The folder settings, as the texts of Ed_way_nastr and Ed_way.
    QString templateFolder() const override;
    QString documentFolder() const override;
    store::TemplateStore& store() override;
    QString workingDirectory() const { return m_workingDirectory; }

    // --- shell and menu
    void FormCreate();
    void P_exampClick();
    void P_orgClick();
    void P_nastrClick();
    void P_helpClick();
    // "Журнал": the register of the documents made (journal/Journal.cpp).
    void P_journalClick();
    void Button1Click();
    void Button2Click();
    // "Подключить": asks for the catalogue (a server's connection string, or nothing for the
    // embedded file), connects to it, and only then keeps it in db.txt and shows it.
    void Button_dbClick();
    void skr();

    // --- catalogue
    void B_ollClick();
    void B_standartClick();
    void B_clientClick();
    void B_searchClick();
    void Ed_searchKeyDown(Qt::Key key);
    void ScrollBar1Change();
    void move_pod(QWidget* entry);
    void P_examp_actMouseMove();
    void nill_el();
    void nill_naz();

    // --- renaming, and editing or deleting a template in the registration window
    void izm_click(QWidget* button);
    void red_click(QWidget* button);
    void ed_izmexit(QLineEdit* edit);
    void ed_izm_down(QLineEdit* edit, Qt::Key key);

    // --- generation and registration, started from the catalogue
    void Form_click(QWidget* button);
    void B_addClick();
    // "Заполнить снова" on the register's page: the filling window of the row's template,
    // its fields filled with the row's values (journal/Refilling.cpp).
    void refillFromJournal(const store::JournalEntry& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildShell();
    // Tab order, the menu's shortcuts and where the focus starts.
    void buildKeyboard();
    void buildMenu();
    void buildPages();
    void buildBars();
    // The catalogue list over the catalogue page, its entries showing icon (defined with the
    // catalogue's handlers).
    void buildCatalogueList(const QImage& icon);
    // The organisation page's cards below its header, and their controls in Tab's order
    // (defined with the cards).
    void buildOrganisationPage();
    QList<QWidget*> organisationFocusOrder() const;
    // The register's page, its controls in Tab's order, and hiding it (defined with the
    // register's page).
    void buildJournalPage();
    QList<QWidget*> journalFocusOrder() const;
    void hideJournalPage();
    // Down in the search edit: the focus into the list; false when it is empty.
    bool enterListFromSearch();
    // skr, then nill_el.
    void hidePagesAndEntries();
    void setBevels(int flatEntry);
    void chooseFolder(QLineEdit* edit, const QString& fileName);
    QString settingPath(const QString& fileName) const;
    void showCatalogue();
    // The catalogue file is the Windows program's Access file: offers to take its templates
    // over into a new catalogue in its place; refusal is the store's message (AccessMove.cpp).
    bool holdsAccessCatalogue() const;
    void offerAccessMove(const QString& refusal);

    QString m_workingDirectory;
    std::unique_ptr<store::TemplateStore> m_store;
    QString m_catalogueProblem; // why db.txt could not be followed at start, if it could not
    TForm2* m_form2 = nullptr;
    TForm3* m_form3 = nullptr;

    // menu column
    ui::Panel* P_menu = nullptr;
    ui::Panel* P_examp = nullptr;
    ui::Panel* P_org = nullptr;
    ui::Panel* P_nastr = nullptr;
    ui::Panel* P_help = nullptr;
    ui::Panel* P_journal = nullptr;
    QGraphicsEffect* BevelEffect1 = nullptr;
    QGraphicsEffect* BevelEffect2 = nullptr;
    QGraphicsEffect* BevelEffect3 = nullptr;
    QGraphicsEffect* BevelEffect4 = nullptr;
    QGraphicsEffect* BevelEffect5 = nullptr;

    // content pages
    ui::Panel* P_examp_act = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    ui::Panel* P_org_act = nullptr;
    ui::Panel* P_nastr_act = nullptr;
    QLineEdit* Ed_way_nastr = nullptr;
    QLineEdit* Ed_way = nullptr;
    QLineEdit* Ed_db = nullptr;
    ui::Panel* P_help_act = nullptr;
    journal::JournalPage* P_journal_act = nullptr;

    // catalogue bars and the entry picture
    QLabel* Image1 = nullptr;
    ui::Panel* P_type = nullptr;
    ui::Panel* Panel1 = nullptr;
    QLineEdit* Ed_search = nullptr;

    // The entries of the catalogue page; a child of this window.
    catalogue::CatalogueList* m_list = nullptr;
    // The cards on the organisation page, below its header.
    cards::OrganisationPage* m_organisation = nullptr;
};

} // namespace vormid
