#pragma once

// The main window: side menu, the four content pages, the catalogue bars and the folder
// settings. Its handlers are defined in the folder of the subsystem that owns them:
// app/ (shell, menu, settings), catalogue/ (list, hover, scroll, rename),
// generation/ (Form_click), registration/ (B_addClick).

#include "Controls.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

class QGraphicsEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace vormid::store {
class TemplateStore;
struct TemplateRow;
}

namespace vormid {

class TForm2;
class TForm3;

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // Creates the window and runs FormCreate; the database file and the two settings
    // files are taken from workingDirectory.
    explicit TForm1(const QString& workingDirectory = QStringLiteral("."), QWidget* parent = nullptr);
    ~TForm1() override;

    // The two other windows, created after this one (start-up order).
    void setForms(TForm2* form2, TForm3* form3);
    TForm2* form2() const { return m_form2; }
    TForm3* form3() const { return m_form3; }

    // The folder settings, as the texts of Ed_way_nastr and Ed_way.
    QString templateFolder() const;
    QString documentFolder() const;
    store::TemplateStore& store();
    QString workingDirectory() const { return m_workingDirectory; }

    // --- shell and menu
    void FormCreate();
    void P_exampClick();
    void P_orgClick();
    void P_nastrClick();
    void P_helpClick();
    void Button1Click();
    void Button2Click();
    void skr();

    // --- catalogue
    void B_ollClick();
    void B_standartClick();
    void B_clientClick();
    void B_searchClick();
    void Ed_searchKeyDown(int key);
    void ScrollBar1Change();
    void move_pod(QWidget* entry);
    void P_examp_actMouseMove();
    void nill_el();
    void nill_naz();

    // --- renaming and the disabled edit function
    void izm_click(QWidget* button);
    void red_click();
    void ed_izmexit(QLineEdit* edit);
    void ed_izm_down(QLineEdit* edit, int key);

    // --- generation
    void Form_click(QWidget* button);

    // --- registration
    void B_addClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildShell();
    void buildMenu();
    void buildPages();
    void buildBars();
    void showList(const QList<store::TemplateRow>& rows);
    // skr and nill_el, in the cheaper order when nothing in an entry has the focus.
    void hidePagesAndEntries();
    template <class Handler>
    void connectEntryClick(QPushButton* button, Handler handler);
    void createEntry(int k, const QString& name, const QString& description);
    void setEntryHover(QWidget* entry, bool hovered);
    void setBevels(int flatEntry);
    void chooseFolder(QLineEdit* edit, const QString& fileName);
    QString settingPath(const QString& fileName) const;
    void reportRenameFailure(QLineEdit* edit, const QString& text);

    QString m_workingDirectory;
    std::unique_ptr<store::TemplateStore> m_store;
    TForm2* m_form2 = nullptr;
    TForm3* m_form3 = nullptr;

    // menu column
    ui::Panel* P_menu = nullptr;
    ui::Panel* P_examp = nullptr;
    ui::Panel* P_org = nullptr;
    ui::Panel* P_nastr = nullptr;
    ui::Panel* P_help = nullptr;
    QGraphicsEffect* BevelEffect1 = nullptr;
    QGraphicsEffect* BevelEffect2 = nullptr;
    QGraphicsEffect* BevelEffect3 = nullptr;
    QGraphicsEffect* BevelEffect4 = nullptr;

    // content pages
    ui::Panel* P_examp_act = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    ui::Panel* P_org_act = nullptr;
    ui::Panel* P_nastr_act = nullptr;
    QLineEdit* Ed_way_nastr = nullptr;
    QLineEdit* Ed_way = nullptr;
    ui::Panel* P_help_act = nullptr;

    // catalogue bars and the entry picture
    QLabel* Image1 = nullptr;
    QPixmap m_entryPicture; // Image1's picture at the entries' size, shared by all of them
    ui::Panel* P_type = nullptr;
    ui::Panel* Panel1 = nullptr;
    QLineEdit* Ed_search = nullptr;

    // The entry whose buttons are shown, so that a pointer move touches only the two
    // entries whose state changes.
    QPointer<QWidget> m_hoveredEntry;
    // Set while a refused rename is reported: the message box takes the focus from the
    // rename edit, and that must not count as leaving it.
    bool m_reportingRename = false;
    // How many handlers of entry controls are running: while one is, removing the entries
    // must not delete the control whose handler runs.
    int m_entryHandlers = 0;
};

} // namespace vormid
