#include "app/TForm1.h"

#include "app/DocumentIcon.h"
#include "app/Effects.h"
#include "app/Look.h"
#include "app/Startup.h"
#include "app/Ui.h"
#include "app/Widgets.h"
#include "base/QtReason.h"
#include "store/TemplateStore.h"
#include "templates/CatalogueChange.h"
#include "templates/CatalogueSetting.h"
#include "templates/Settings.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

namespace vormid {

namespace {

using ui::guardedSlot;
using ui::makeBackground;
using ui::makeLabel;
using ui::makePanel;

// The original toolkit's default sizes, kept where rows of controls line up on them.
constexpr int kDefaultButtonWidth = 80;
constexpr int kDefaultButtonHeight = 22;

} // namespace

TForm1::TForm1(const QString& workingDirectory, QWidget* parent)
    // A fixed-size window with a title and a close button only, as a tool window looks;
    // not Qt::Tool, which is a helper window and would not end the run when closed.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , m_workingDirectory(workingDirectory)
{
    try {
        m_store = std::make_unique<store::TemplateStore>(templates::chosenCatalogue(workingDirectory));
    } catch (const std::exception& e) {
        // The window still opens, on the embedded file, and says so once it is on the screen.
        m_catalogueProblem = base::beforeDetail(QString::fromUtf8(e.what()),
                                                QStringLiteral("\nОткрыта база %1 этого компьютера; другую базу можно "
                                                               "выбрать в разделе «Настройки».")
                                                    .arg(store::defaultDatabaseName()));
        m_store = std::make_unique<store::TemplateStore>(templates::catalogueLocation({}, workingDirectory));
    }
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ui::programTitle());
    setFixedSize(640, 480);
    move(405, 106);
    buildShell();
    FormCreate();
}

// Defined here, where store::TemplateStore is a complete type, because destroying the unique_ptr
// needs its destructor.
TForm1::~TForm1() = default;

// Only stores the pointers; the constructor does not set them, so this has to run before code that
// uses the other two forms.
void TForm1::setForms(TForm2* form2, TForm3* form3)
{
    m_form2 = form2;
    m_form3 = form3;
}

// The edit itself is the setting in use, so a newly chosen folder counts at once, without the file
// being read again.
QString TForm1::templateFolder() const
{
    return Ed_way_nastr->text();
}

QString TForm1::documentFolder() const
{
    return Ed_way->text();
}

// The reference is good only until another catalogue is connected: Button_dbClick then destroys
// this store. Callers should ask again instead of keeping it.
store::TemplateStore& TForm1::store()
{
    return *m_store;
}

// ---------------------------------------------------------------- building the window

void TForm1::buildShell()
{
    // Created in stacking order: the catalogue bars come last and lie over the pages.
    buildMenu();
    buildPages();

    Image1 = makeLabel(this, "Image1", QString(), QRect(72, 304, 49, 50));
    const QImage icon = ui::drawDocumentIcon();
    Image1->setPixmap(QPixmap::fromImage(icon));
    Image1->hide();

    buildBars();
    buildCatalogueList(icon);
    buildKeyboard();
}

void TForm1::buildKeyboard()
{
    // Tab as the window reads: the menu down the left, then the catalogue's header, its kind
    // bar and its list; the organisation page's cards, the settings page's buttons or the
    // register's controls, when it is shown.
    QList<QWidget*> order{P_examp,
                          P_org,
                          P_nastr,
                          P_help,
                          P_journal,
                          Ed_search,
                          findChild<QWidget*>(QStringLiteral("B_search")),
                          findChild<QWidget*>(QStringLiteral("B_add")),
                          findChild<QWidget*>(QStringLiteral("B_oll")),
                          findChild<QWidget*>(QStringLiteral("B_standart")),
                          findChild<QWidget*>(QStringLiteral("B_client")),
                          P_examp_act,
                          findChild<QWidget*>(QStringLiteral("Button1")),
                          findChild<QWidget*>(QStringLiteral("Button2")),
                          findChild<QWidget*>(QStringLiteral("Button_db"))};
    // The organisation page's and the register's last: Tab passes over the pages hidden, so
    // after the menu come the controls of the page shown, whichever it is.
    order += organisationFocusOrder();
    order += journalFocusOrder();
    ui::chainFocus(order);
    // Ctrl+1 … Ctrl+5: the five pages of the menu.
    void (TForm1::*const pages[])() = {&TForm1::P_exampClick, &TForm1::P_orgClick, &TForm1::P_nastrClick,
                                       &TForm1::P_helpClick, &TForm1::P_journalClick};
    for (int i = 0; i < int(std::size(pages)); ++i) {
        const auto handler = pages[i];
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        connect(shortcut, &QShortcut::activated, this, guardedSlot([this, handler] { (this->*handler)(); }));
    }
    // A clerk starts by looking for a template.
    Ed_search->setFocus(Qt::OtherFocusReason);
}

void TForm1::buildMenu()
{
    P_menu = makePanel(this, "P_menu", {0, 0, 193, 481});
    ui::applyStyle(P_menu, ui::Style::PushPanel);
    makeBackground(P_menu, "Panel2", {0, 0, 193, 481});

    auto* menuTitle = makeLabel(P_menu, "L_menu", QStringLiteral("Меню"), QRect(8, 16, 120, 33));
    QFont titleFont = menuTitle->font();
    titleFont.setFamilies({QStringLiteral("Cooper"), QStringLiteral("Cooper Black"),
                           QStringLiteral("DejaVu Serif")});
    titleFont.setPixelSize(30);
    titleFont.setBold(true); // Cooper is a heavy face; its stand-ins are drawn bold
    menuTitle->setFont(titleFont);

    struct Entry
    {
        ui::Panel*& panel;
        QGraphicsEffect*& bevel;
        const char* name;
        int y;
        const char* background;
        const char* label;
        QString text;
        QSize labelSize; // empty: sized to its text
        const char* bevelName;
        void (TForm1::*handler)();
    };
    const Entry entries[] = {
        {P_examp, BevelEffect1, "P_examp", 106, "Panel3", "L_examp", QStringLiteral("Шаблоны"), {},
         "BevelEffect1", &TForm1::P_exampClick},
        {P_org, BevelEffect2, "P_org", 154, "Panel6", "L_org", QStringLiteral("Данные об организации"),
         {153, 17}, "BevelEffect2", &TForm1::P_orgClick},
        {P_nastr, BevelEffect3, "P_nastr", 202, "Panel5", "L_nastr", QStringLiteral("Настройки"), {},
         "BevelEffect3", &TForm1::P_nastrClick},
        {P_help, BevelEffect4, "P_help", 250, "Panel4", "L_help", QStringLiteral("Помощь"), {},
         "BevelEffect4", &TForm1::P_helpClick},
        // Below the four, in their style.
        {P_journal, BevelEffect5, "P_journal", 298, "Panel12", "L_journal", QStringLiteral("Журнал"), {},
         "BevelEffect5", &TForm1::P_journalClick},
    };
    for (const Entry& e : entries) {
        e.panel = makePanel(P_menu, e.name, {0, e.y, 193, 49});
        ui::applyStyle(e.panel, ui::Style::PushPanel);
        e.panel->setFocusPolicy(Qt::TabFocus); // Enter or Space opens its page
        auto* background = new ui::GlowPanel(ui::lightGray(), 0.4, Qt::black, 0.5, e.panel);
        background->setObjectName(QLatin1String(e.background));
        background->setGeometry(0, 0, 193, 49);
        makeLabel(e.panel, e.label, e.text, QRect(QPoint(16, 16), e.labelSize));
        auto* bevel = new ui::BevelEffect(10);
        bevel->setObjectName(QLatin1String(e.bevelName));
        e.panel->setGraphicsEffect(bevel);
        e.bevel = bevel;

        // A click on the label reaches the entry panel, the label's parent.
        const auto handler = e.handler;
        connect(e.panel, &ui::Panel::clicked, this, guardedSlot([this, handler] { (this->*handler)(); }));
        connect(background, &ui::Panel::clicked, this, guardedSlot([this, handler] { (this->*handler)(); }));
    }
    // As stored: the first entry flat, the others raised.
    BevelEffect1->setEnabled(false);
}

void TForm1::buildPages()
{
    // Catalogue page: the entries are added by the builders.
    P_examp_act = makePanel(this, "P_examp_act", {191, 0, 449, 481});
    P_examp_act->setMouseTracking(true);
    connect(P_examp_act, &ui::Panel::mouseMoved, this, guardedSlot([this] { P_examp_actMouseMove(); }));
    ScrollBar1 = ui::makeScrollBar(P_examp_act, {430, 104, 18, 369});
    connect(ScrollBar1, &QScrollBar::valueChanged, this, guardedSlot([this] { ScrollBar1Change(); }));
    P_examp_act->hide();

    // Organisation page: its header, and the cards below it.
    P_org_act = makePanel(this, "P_org_act", {191, 0, 449, 481});
    makeBackground(P_org_act, "Panel11", {0, 0, 449, 41});
    makeLabel(P_org_act, "Label3", QStringLiteral("Данные об организации"), QRect(8, 16, 137, 17));
    buildOrganisationPage();

    // Settings page.
    P_nastr_act = makePanel(this, "P_nastr_act", {191, 0, 449, 481});
    makeBackground(P_nastr_act, "Panel9", {0, 0, 449, 41});
    makeLabel(P_nastr_act, "Label4", QStringLiteral("Настройки"), QPoint(24, 16));
    // Each setting: its label, an edit that shows it (only the button changes it), the button.
    const auto setting = [this](int y, const char* label, const QString& text, int labelWidth, const char* edit,
                                const char* button, const QString& buttonText, void (TForm1::*click)()) {
        makeLabel(P_nastr_act, label, text, QRect(24, y, labelWidth, 17));
        QLineEdit* shown = ui::makeEdit(P_nastr_act, edit, {24, y + 32, 313, 22});
        shown->setEnabled(false);
        ui::keepTextReadable(shown);
        auto* pushed = ui::makeButton(P_nastr_act, button, buttonText,
                                      QRect(352, y + 32, kDefaultButtonWidth, kDefaultButtonHeight));
        connect(pushed, &QPushButton::clicked, this, guardedSlot([this, click] { (this->*click)(); }));
        return shown;
    };
    const QString choose = QStringLiteral("Выбрать");
    Ed_way_nastr = setting(48, "Label5", QStringLiteral("Местоположение шаблонов"), 169, "Ed_way_nastr", "Button1", choose,
                           &TForm1::Button1Click);
    Ed_way = setting(128, "Label6", QStringLiteral("Папка сохранения документов"), 185, "Ed_way", "Button2", choose,
                     &TForm1::Button2Click);
    // The catalogue, below the two folders.
    Ed_db = setting(208, "Label_db", QStringLiteral("База шаблонов"), 185, "Ed_db", "Button_db",
                    QStringLiteral("Подключить"), &TForm1::Button_dbClick);
    P_nastr_act->hide();

    // Help page: static text, word for word.
    P_help_act = makePanel(this, "P_help_act", {191, 0, 449, 481});
    makeBackground(P_help_act, "Panel10", {0, 0, 449, 41});
    makeLabel(P_help_act, "Label1", QStringLiteral("Инструкция по добавлению новых шаблонов"), QRect(16, 16, 273, 17));
    makeLabel(P_help_act, "Label7", QStringLiteral("Для добавления шаблона требуется:"), QPoint(16, 56));
    makeLabel(P_help_act, "Label8", QStringLiteral("1) Создать шаблон в Microsoft Word;"), QRect(16, 88, 233, 17));
    QLabel* label9 = makeLabel(
        P_help_act, "Label9",
        QStringLiteral("2) В места для добавления вставить нужные якоря от q1 до qn "
                       "(n-колличество полей для заполнения)  запись вставки -  <qn>;"),
        QRect(16, 112, 433, 33));
    label9->setWordWrap(true);
    makeLabel(P_help_act, "Label10", QStringLiteral("3) Нажать на вкладке с шаблонами на кнопку добавления; "),
              QRect(16, 152, 393, 17));
    QLabel* label11 = makeLabel(
        P_help_act, "Label11",
        QStringLiteral("4) Внести название шаблона, его описание и создавать нужные категории "
                       "со связными полями;"),
        QRect(16, 176, 425, 33));
    label11->setWordWrap(true);
    makeLabel(P_help_act, "Label12", QStringLiteral("5) Подгрузить нужный шаблон и нажать на кнопку добавить;"),
              QRect(16, 216, 417, 17));
    // Below the instructions: how the fields of a template meet the cards.
    QLabel* cardsHelp = makeLabel(
        P_help_act, "Label_cards",
        QStringLiteral("Поля, названные как строки карточек (ИНН, КПП, Банк, Руководитель…), заполняются из "
                       "карточек раздела «Данные об организации»: кнопка «Заполнить…» слева от названия "
                       "категории в окне заполнения, а в таблице для «Из таблицы…» — столбец с названием "
                       "категории и названием карточки в нём."),
        QRect(16, 256, 417, 90));
    cardsHelp->setWordWrap(true);
    // Below them: the forms an anchor may write its field's value in, and those of a table's
    // column.
    QLabel* formsHelp = makeLabel(
        P_help_act, "Label_forms",
        QStringLiteral("Якорь <qN:форма> пишет значение поля N в форме: число, прописью, сумма, сумма прописью, "
                       "дата, дата полностью, номер/год; ФИО и должность — в падеже (родительный, дательный, "
                       "винительный, творительный, предложный); инициалы, инициалы спереди, «дательный инициалы». "
                       "Форма с заглавной буквы — и результат с заглавной. <qN> — значение как введено. "
                       "Якоря категории «Таблица» — в одной строке таблицы, она повторяется; <qN:№> — номер "
                       "строки, вне её <qN:итого сумма>, <qN:НДС 20%>, <qN:строк>."),
        QRect(16, 352, 417, 129));
    formsHelp->setWordWrap(true);

    // The register of documents.
    buildJournalPage();

    ui::applyCataloguePageLook(P_examp_act, ScrollBar1);
    for (QWidget* page : {static_cast<QWidget*>(P_org_act), static_cast<QWidget*>(P_nastr_act),
                          static_cast<QWidget*>(P_help_act)}) {
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, Qt::white);
        page->setPalette(palette);
        page->setAutoFillBackground(true);
    }
}

// Together the bars cover the top 104 pixels of the catalogue page, Panel1 from y 0 to 71 and
// P_type from 72 to 103. ScrollBar1 starts at y 104 for that reason, so a change of height here
// must be matched there.
void TForm1::buildBars()
{
    // Kind bar.
    P_type = makePanel(this, "P_type", {192, 72, 449, 32});
    ui::applyStyle(P_type, ui::Style::PushPanel);
    makeBackground(P_type, "Panel8", {-8, 0, 457, 34});
    ui::addDropShadow(P_type, ui::kKindBarShadow, "ShadowEffect1");
    struct KindButton
    {
        const char* name;
        QString text;
        QRect geometry;
        ui::Style style;
        void (TForm1::*handler)();
    };
    // Neighbouring buttons overlap by one pixel so that their borders fall together as one line:
    // the first ends at 16 + 73 = 89 while the second starts at 88, and the second ends at 241
    // while the third starts at 240.
    const KindButton kindButtons[] = {
        {"B_oll", QStringLiteral("Все"), {16, 3, 73, 22}, ui::Style::ToolButtonLeft, &TForm1::B_ollClick},
        {"B_standart", QStringLiteral("Стандартный набор"), {88, 3, 153, 22}, ui::Style::ToolButtonMiddle,
         &TForm1::B_standartClick},
        {"B_client", QStringLiteral("Клиентский набор"), {240, 3, 152, 22}, ui::Style::ToolButtonRight,
         &TForm1::B_clientClick},
    };
    for (const KindButton& b : kindButtons) {
        auto* button = ui::makeButton(P_type, b.name, b.text, b.geometry);
        ui::applyStyle(button, b.style);
        const auto handler = b.handler;
        connect(button, &QPushButton::clicked, this, guardedSlot([this, handler] { (this->*handler)(); }));
    }
    P_type->hide();

    // Catalogue header bar.
    Panel1 = makePanel(this, "Panel1", {192, 0, 449, 72});
    ui::applyStyle(Panel1, ui::Style::PushPanel);
    ui::Panel* panel7 = makeBackground(Panel1, "Panel7", {-8, 0, 457, 72});
    ui::applyStyle(panel7, ui::Style::PushPanel);
    auto* add = new ui::GlyphButton(ui::GlyphButton::Glyph::Plus, QStringLiteral("Добавить"), Panel1);
    add->setObjectName(QStringLiteral("B_add"));
    add->setGeometry(400, 40, 41, 25);
    ui::applyStyle(add, ui::Style::AddToolButton);
    connect(add, &QPushButton::clicked, this, guardedSlot([this] { B_addClick(); }));
    makeLabel(Panel1, "Label2", QStringLiteral("Шаблоны"), QPoint(8, 8));
    Ed_search = ui::makeEdit(Panel1, "Ed_search", {32, 40, 321, 22});
    // Key presses in the search edit reach eventFilter before the edit handles them.
    Ed_search->installEventFilter(this);
    auto* search = new ui::GlyphButton(ui::GlyphButton::Glyph::Magnifier, QStringLiteral("B_search"), Panel1);
    search->setObjectName(QStringLiteral("B_search"));
    search->setGeometry(360, 40, 41, 22);
    ui::applyStyle(search, ui::Style::SearchToolButton);
    connect(search, &QPushButton::clicked, this, guardedSlot([this] { B_searchClick(); }));
    // The bars are children of the window and not of the catalogue page, so they have to be hidden
    // and shown separately from it.
    Panel1->hide();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Ed_search && event->type() == QEvent::KeyPress) {
        auto* press = static_cast<QKeyEvent*>(event);
        // Down leaves the search for the list it gave.
        if (press->key() == Qt::Key_Down && enterListFromSearch())
            return true;
        const Qt::Key key = ui::pressedKey(*press);
        ui::guarded([this, key] { Ed_searchKeyDown(key); });
        return false; // the key still reaches the edit
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    if (ui::pressFocusedButton(this, *event))
        return;
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- start-up and the menu

void TForm1::FormCreate()
{
    // A missing or unreadable settings file gives an empty setting, silently.
    Ed_way_nastr->setText(templates::readSettingLine(settingPath(templates::templateFolderSettingFile())));
    Ed_way->setText(templates::readSettingLine(settingPath(templates::documentFolderSettingFile())));
    showCatalogue();

    // The window still opens; a message follows once it is on the screen.
    const auto showLater = [this](const QString& text) { QTimer::singleShot(0, this, [text] { ui::showMessage(text); }); };
    if (!m_catalogueProblem.isEmpty())
        showLater(m_catalogueProblem);
    try {
        // What a change of the catalogue cut short left in the template folder.
        templates::finishChanges(*m_store, templateFolder());
    } catch (const std::exception&) {
        // A store that cannot be read: the listing says so next, and the leftovers wait.
    }
    try {
        B_ollClick();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (holdsAccessCatalogue())
            QTimer::singleShot(0, this, [this, text] { ui::guarded([this, &text] { offerAccessMove(text); }); });
        else
            showLater(text);
    }
    setBevels(1);
}

void TForm1::setBevels(int flatEntry)
{
    QGraphicsEffect* const bevels[] = {BevelEffect1, BevelEffect2, BevelEffect3, BevelEffect4, BevelEffect5};
    for (int i = 0; i < int(std::size(bevels)); ++i)
        bevels[i]->setEnabled(i + 1 != flatEntry);
}

void TForm1::P_exampClick()
{
    // Set before the list is built, so the menu shows the right entry even if B_ollClick throws.
    setBevels(1);
    B_ollClick();
}

void TForm1::P_nastrClick()
{
    hidePagesAndEntries();
    P_nastr_act->show();
    setBevels(3);
}

void TForm1::P_helpClick()
{
    hidePagesAndEntries();
    P_help_act->show();
    setBevels(4);
}

void TForm1::skr()
{
    hideJournalPage();
    P_help_act->hide();
    P_examp_act->hide();
    P_org_act->hide();
    P_nastr_act->hide();
    P_type->hide();
    Panel1->hide();
}

// ---------------------------------------------------------------- folder settings

QString TForm1::settingPath(const QString& fileName) const
{
    // Settings files are found from the working directory given to the constructor, not from the
    // process's current directory.
    return QDir(m_workingDirectory).filePath(fileName);
}

void TForm1::Button1Click()
{
    chooseFolder(Ed_way_nastr, templates::templateFolderSettingFile());
}

void TForm1::Button2Click()
{
    chooseFolder(Ed_way, templates::documentFolderSettingFile());
}

void TForm1::chooseFolder(QLineEdit* edit, const QString& fileName)
{
    // The dialog starts in the home folder. Without a choice, both the edit and the settings file
    // stay as they were.
    const std::optional<QString> folder = ui::chooseFolder(QStringLiteral("выбер"), QDir::homePath());
    if (!folder)
        return;
    // The edit first: it holds the setting for this run even if the file cannot be written.
    edit->setText(*folder);
    templates::writeSettingLine(settingPath(fileName), *folder);
}

// ---------------------------------------------------------------- the catalogue

void TForm1::showCatalogue()
{
    const store::StoreLocation& location = m_store->location();
    Ed_db->setText(location.isServer() ? store::shownConnection(location.text()) : store::defaultDatabaseName());
    // setText leaves the cursor at the end, which would scroll a long connection string so that
    // only its tail shows.
    Ed_db->setCursorPosition(0);
}

void TForm1::Button_dbClick()
{
    const store::StoreLocation& current = m_store->location();
    const std::optional<QString> entered = ui::askText(
        QStringLiteral("База шаблонов"),
        QStringLiteral("Строка подключения к базе на сервере PostgreSQL, например\n"
                       "«host=сервер dbname=vormid user=имя» или postgresql://сервер/vormid.\n"
                       "Пароль сюда не пишется: он берётся из файла ~/.pgpass.\n"
                       "Пустая строка — база %1 этого компьютера.")
            .arg(store::defaultDatabaseName()),
        current.isServer() ? current.text() : QString());
    if (!entered)
        return;
    std::unique_ptr<store::TemplateStore> chosen;
    try {
        chosen = templates::connectCatalogue(m_workingDirectory, *entered);
    } catch (const std::exception& e) {
        ui::showMessage(
            base::beforeDetail(QString::fromUtf8(e.what()), QStringLiteral("\nНастройка базы шаблонов не изменилась.")));
        return;
    }
    m_store = std::move(chosen);
    showCatalogue();
    P_exampClick();
}

} // namespace vormid
