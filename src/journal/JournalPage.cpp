/*
 * Shows the register of documents as a page of the main window: filter controls on top, the list
 * below, and buttons that act on the current row or on the register. The controls are the only
 * place the filter is kept; currentFilter reads them afresh for each reload and for the export. A
 * changed control leads through filterChanged to the model's setFilter, whose reset in turn
 * refreshes the buttons. open also rebuilds the template choice, so it is the call to use when the
 * set of templates in the register may have changed. Row actions start from currentRow and take
 * what they need from the model's row, except refilling, which reads the entry again.
 */
#include "journal/JournalPage.h"

#include "app/Look.h"
#include "app/Ui.h"
#include "app/Widgets.h"
#include "journal/JournalModel.h"
#include "store/TemplateStore.h"
#include "tables/TableFile.h"
#include "templates/Catalogue.h"
#include "templates/DocumentJournal.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace vormid::journal {

namespace {

using ui::guardedSlot;

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QDateEdit* makeDateEdit(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    edit->setGeometry(geometry);
    edit->setEnabled(false); // until its box is ticked
    return edit;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& text, const QPoint& at)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    // Sized to its text here, because the constructor places the date edits by the box's right
    // edge.
    box->setGeometry(QRect(at, box->sizeHint()));
    return box;
}

} // namespace

// Builds the controls first and connects them last. The starting dates are set before the model
// exists, so a connection made earlier would run filterChanged without a model. The controls are
// children of the page and are deleted with it.
JournalPage::JournalPage(templates::Catalogue& catalogue, QWidget* parent)
    : ui::Panel(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("P_journal_act"));
    setGeometry(191, 0, 449, 481);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    // The header bar, as the other pages have it, with what works on the whole register.
    ui::makeBackground(this, "Panel_journal", {0, 0, 449, 41});
    ui::makeLabel(this, "L_journal_title", QStringLiteral("Журнал документов"), QPoint(16, 16));
    // Right of the title, each as wide as its text, the last one at the page's edge.
    B_journal_clear = ui::makeButton(this, "B_journal_clear", QStringLiteral("Очистить журнал…"), QPoint(0, 0));
    B_journal_clear->setToolTip(QStringLiteral("Удалить из журнала записи о документах, сделанных до выбранного дня"));
    // The header is laid out from the right: 441 leaves 8 pixels of the page's 449. If this button
    // is 120 wide it starts at 321, and an export button 90 wide then starts at 321 - 6 - 90 =
    // 225.
    B_journal_clear->setGeometry(441 - B_journal_clear->width(), 9, B_journal_clear->width(), 24);
    B_journal_export = ui::makeButton(this, "B_journal_export", QStringLiteral("Выгрузить…"), QPoint(0, 0));
    B_journal_export->setToolTip(QStringLiteral("Записать документы списка в таблицу (.xlsx или .csv)"));
    B_journal_export->setGeometry(B_journal_clear->x() - 6 - B_journal_export->width(), 9, B_journal_export->width(), 24);

    // What the list shows: a search, a template, a period.
    Ed_journal_search = ui::makeEdit(this, "Ed_journal_search", {8, 48, 244, 24});
    Ed_journal_search->setPlaceholderText(QStringLiteral("Поиск по названиям и значениям"));
    Ed_journal_search->setToolTip(QStringLiteral("Ищет в названиях документов и шаблонов и в значениях полей"));
    Ed_journal_search->setClearButtonEnabled(true);
    Ed_journal_search->installEventFilter(this);
    Cb_journal_template = new QComboBox(this);
    Cb_journal_template->setObjectName(QStringLiteral("Cb_journal_template"));
    Cb_journal_template->setGeometry(258, 48, 183, 24);
    Cb_journal_template->setToolTip(QStringLiteral("Шаблон"));
    Chk_journal_from = makeCheckBox(this, "Chk_journal_from", QStringLiteral("с"), {8, 82});
    // QRect's right() is the last pixel inside the box: one at x 8 and 30 wide ends at 37, so the
    // edit starts at 41, with 3 pixels between them.
    De_journal_from = makeDateEdit(this, "De_journal_from", {Chk_journal_from->geometry().right() + 4, 78, 110, 24});
    Chk_journal_to = makeCheckBox(this, "Chk_journal_to", QStringLiteral("по"), {De_journal_from->geometry().right() + 14, 82});
    De_journal_to = makeDateEdit(this, "De_journal_to", {Chk_journal_to->geometry().right() + 4, 78, 110, 24});
    De_journal_from->setDate(QDate::currentDate().addMonths(-1));
    De_journal_from->setToolTip(QStringLiteral("Начало периода"));
    De_journal_to->setToolTip(QStringLiteral("Конец периода"));

    // The model gets a way to reach the journal, not a reference to one, so each read asks the
    // catalogue for its current store.
    m_model = new JournalModel([this]() -> store::JournalStore& { return journal(); }, this);
    Tv_journal = new QTableView(this);
    Tv_journal->setObjectName(QStringLiteral("Tv_journal"));
    Tv_journal->setGeometry(8, 108, 433, 320);
    Tv_journal->setModel(m_model);
    Tv_journal->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tv_journal->setSelectionMode(QAbstractItemView::SingleSelection);
    Tv_journal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tv_journal->setWordWrap(false);
    // Tab would otherwise walk from cell to cell and not leave the list for the buttons.
    Tv_journal->setTabKeyNavigation(false);
    Tv_journal->verticalHeader()->hide();
    Tv_journal->verticalHeader()->setDefaultSectionSize(Tv_journal->fontMetrics().height() + 6);
    Tv_journal->horizontalHeader()->setHighlightSections(false);
    Tv_journal->horizontalHeader()->setStretchLastSection(true);
    // The date and the number whole; the names and the values share the rest, cut with "…"
    // where they do not fit, whole in their tool tips.
    const QFontMetrics metrics = Tv_journal->fontMetrics();
    // Measured on a sample as long as the dates data() returns, in the list's own font, plus some
    // room for the cell's margins.
    Tv_journal->setColumnWidth(JournalModel::Date, metrics.horizontalAdvance(QStringLiteral("00.00.0000")) + 14);
    Tv_journal->setColumnWidth(JournalModel::Number, metrics.horizontalAdvance(QStringLiteral("0000")) + 12);
    Tv_journal->setColumnWidth(JournalModel::Template, 86);
    Tv_journal->setColumnWidth(JournalModel::Document, 118);
    Tv_journal->installEventFilter(this);

    B_journal_open = ui::makeButton(this, "B_journal_open", QStringLiteral("Открыть"), QRect(8, 438, 90, 26));
    B_journal_folder = ui::makeButton(this, "B_journal_folder", QStringLiteral("Папка"), QRect(104, 438, 80, 26));
    B_journal_refill =
        ui::makeButton(this, "B_journal_refill", QStringLiteral("Заполнить снова"), QRect(190, 438, 132, 26));
    B_journal_refill->setToolTip(QStringLiteral("Открыть окно заполнения шаблона с этими значениями"));

    connect(Ed_journal_search, &QLineEdit::textChanged, this, guardedSlot([this] { filterChanged(); }));
    // activated comes only from the user's choice. fillTemplates clears and refills the box, and
    // currentIndexChanged would start a reload at each of those steps.
    connect(Cb_journal_template, &QComboBox::activated, this, guardedSlot([this] { filterChanged(); }));
    for (QCheckBox* box : {Chk_journal_from, Chk_journal_to}) {
        // Either box sets both edits, which is harmless, as each edit follows its own box. The
        // list is read again because ticking a box adds a bound to the filter or removes it.
        connect(box, &QCheckBox::toggled, this, guardedSlot([this] {
                    De_journal_from->setEnabled(Chk_journal_from->isChecked());
                    De_journal_to->setEnabled(Chk_journal_to->isChecked());
                    filterChanged();
                }));
    }
    for (QDateEdit* day : {De_journal_from, De_journal_to})
        connect(day, &QDateEdit::dateChanged, this, guardedSlot([this] { filterChanged(); }));
    // setModel gives the view its selection model, so this connection has to come after it.
    connect(Tv_journal->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
    // A model reset clears the current row without emitting currentChanged; without this the
    // buttons would stay enabled for a row that is no longer there.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    connect(Tv_journal, &QAbstractItemView::doubleClicked, this, guardedSlot([this] { B_openClick(); }));
    connect(B_journal_open, &QPushButton::clicked, this, guardedSlot([this] { B_openClick(); }));
    connect(B_journal_folder, &QPushButton::clicked, this, guardedSlot([this] { B_folderClick(); }));
    connect(B_journal_refill, &QPushButton::clicked, this, guardedSlot([this] { B_refillClick(); }));
    connect(B_journal_export, &QPushButton::clicked, this, guardedSlot([this] { B_exportClick(); }));
    connect(B_journal_clear, &QPushButton::clicked, this, guardedSlot([this] { B_clearClick(); }));
    updateButtons();
    hide();
}

// The order of Tab, which differs from the layout: the header's two buttons come last although
// they stand at the top.
QList<QWidget*> JournalPage::tabOrder() const
{
    return {Ed_journal_search, Cb_journal_template, Chk_journal_from, De_journal_from, Chk_journal_to, De_journal_to,
            Tv_journal,        B_journal_open,      B_journal_folder, B_journal_refill, B_journal_export,
            B_journal_clear};
}

QWidget* JournalPage::firstControl() const
{
    return Ed_journal_search;
}

store::JournalStore& JournalPage::journal()
{
    return m_catalogue.store().journal();
}

// The template box is filled first, because the filter that reload applies is read from it.
void JournalPage::open()
{
    fillTemplates();
    reload();
}

void JournalPage::reload()
{
    m_model->setFilter(currentFilter());
}

void JournalPage::fillTemplates()
{
    // Remembered before the box is cleared, so that the choice outlives the refill. If the chosen
    // template is no longer among the journal's templates, the first item, all templates, becomes
    // the current one.
    const QList<qint64> chosen = currentFilter().templateKeys;
    QList<store::JournalTemplate> templates = journal().templates();
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorted by Russian collation without regard to case; names that compare equal keep the order
    // the journal gave them.
    std::stable_sort(templates.begin(), templates.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    Cb_journal_template->clear();
    // Added without a key: currentFilter sees invalid data here and leaves the template out of the
    // filter.
    Cb_journal_template->addItem(QStringLiteral("Все шаблоны"));
    for (const store::JournalTemplate& t : templates) {
        Cb_journal_template->addItem(t.name, t.key);
        if (chosen.contains(t.key))
            Cb_journal_template->setCurrentIndex(Cb_journal_template->count() - 1);
    }
}

// A bound whose box is not ticked stays unset, whatever date its disabled edit shows. The search
// text goes in as typed.
store::JournalFilter JournalPage::currentFilter() const
{
    store::JournalFilter filter;
    filter.search = Ed_journal_search->text();
    if (const QVariant key = Cb_journal_template->currentData(); key.isValid())
        filter.templateKeys = {key.toLongLong()};
    if (Chk_journal_from->isChecked())
        filter.from = De_journal_from->date();
    if (Chk_journal_to->isChecked())
        filter.to = De_journal_to->date();
    return filter;
}

void JournalPage::filterChanged()
{
    reload();
}

// Gives -1 when no row is current, as after a reset. Callers check for it before rowAt, which does
// no check of its own.
int JournalPage::currentRow() const
{
    const QModelIndex current = Tv_journal->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void JournalPage::updateButtons()
{
    const int row = currentRow();
    B_journal_open->setEnabled(row >= 0);
    B_journal_folder->setEnabled(row >= 0);
    // The row test must come first, as rowAt(-1) is out of range. Only rows of the client kind can
    // be refilled.
    B_journal_refill->setEnabled(row >= 0 && m_model->rowAt(row).templateKind == store::clientKind());
}

// The path of the current row's document, or nothing when no row is chosen or the file is missing.
// The disk is asked again here, since the row's own flag dates from when its page was read.
std::optional<QString> JournalPage::currentDocument()
{
    const int row = currentRow();
    if (row < 0)
        return std::nullopt;
    const QString path = m_model->rowAt(row).documentPath;
    if (!QFileInfo::exists(path)) {
        // Greys the row at once. The row itself stays, so rowAt below is still valid for the
        // message.
        m_model->documentGone(row);
        ui::showMessage(QStringLiteral("Документа «%1» нет на месте: его переместили или удалили.\n%2")
                            .arg(m_model->rowAt(row).documentName, path));
        return std::nullopt;
    }
    return path;
}

void JournalPage::B_openClick()
{
    if (const std::optional<QString> path = currentDocument())
        ui::openDocument(*path);
}

void JournalPage::B_folderClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Taken from the path alone, so the folder opens even when the document has gone from it; only
    // the folder has to exist.
    const QString folder = QFileInfo(m_model->rowAt(row).documentPath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        ui::showMessage(QStringLiteral("Папки «%1» больше нет").arg(folder));
        return;
    }
    ui::openFolder(folder);
}

void JournalPage::B_refillClick()
{
    const int row = currentRow();
    if (row < 0 || !m_refill)
        return;
    // The list's row holds just a shortened line of values, so the full entry is fetched by its
    // id. It may have been removed since the list was read; the reload then takes the stale row
    // away.
    const std::optional<store::JournalEntry> entry = journal().find(m_model->rowAt(row).id);
    if (!entry) {
        ui::showMessage(QStringLiteral("Этой записи в журнале уже нет"));
        reload();
        return;
    }
    m_refill(*entry);
    // The filling window may have made documents: they come first.
    fillTemplates();
    // After fillTemplates, so that the filter is read from the rebuilt template box.
    reload();
}

void JournalPage::B_exportClick()
{
    // The dialog starts in the documents' folder, or in the home folder while none is set.
    const QString folder = m_catalogue.documentFolder().isEmpty() ? QDir::homePath() : m_catalogue.documentFolder();
    std::optional<QString> path =
        ui::chooseSaveFile(QStringLiteral("Выгрузить журнал"), QStringLiteral("Книга Excel (*.xlsx);;CSV (*.csv)"),
                           QDir(folder).filePath(QStringLiteral("Журнал документов.xlsx")));
    if (!path)
        return;
    // A name whose format is not recognized becomes a workbook: "Журнал" is written as
    // "Журнал.xlsx".
    if (!tables::tableFormatOf(*path))
        *path += QStringLiteral(".xlsx");
    // Built from the journal and the filter, not from the model's rows, which may be only the
    // first pages.
    const QList<QStringList> table = templates::journalTable(journal(), currentFilter());
    tables::writeTableFile(*path, table);
    // One row of the table is left out of the count: a table of 31 rows is told as 30 documents.
    ui::showMessage(QStringLiteral("Журнал выгружен: документов %1 — %2").arg(table.size() - 1).arg(*path));
}

// Asks for a day, counts the entries, asks for confirmation with that count, and only then removes
// them. Leaving at either question changes nothing, and No is the answer offered by default.
void JournalPage::B_clearClick()
{
    const std::optional<QDate> day =
        ui::askDate(QStringLiteral("Очистить журнал"),
                    QStringLiteral("Удалить из журнала записи о документах, сделанных до этого дня (сами документы "
                                   "останутся на месте):"),
                    QDate::currentDate().addYears(-1));
    if (!day)
        return;
    const qint64 count = journal().countMadeBefore(*day);
    if (count == 0) {
        ui::showMessage(QStringLiteral("В журнале нет записей о документах, сделанных до %1").arg(dayText(*day)));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("Удалить из журнала записи о документах, сделанных до %1 (записей: %2)? Их "
                                     "нельзя будет вернуть; сами документы останутся на месте.")
                          .arg(dayText(*day))
                          .arg(count),
                      ui::Answer::No))
        return;
    // The number told at the end is what the removal itself returned, not the count taken before
    // the question.
    const qint64 removed = journal().removeMadeBefore(*day);
    // open and not reload, because a template may have lost its last entry and must then leave the
    // template box too.
    open();
    ui::showMessage(QStringLiteral("Удалено записей из журнала: %1").arg(removed));
}

// Handles keys for the search field and the list, the two controls the constructor installs it on.
// Returning true keeps the key from the control; whatever is not handled goes on to ui::Panel.
bool JournalPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return ui::Panel::eventFilter(watched, event);
    auto* press = static_cast<QKeyEvent*>(event);
    // Down leaves the search for the list, on its first row when none was chosen.
    if (watched == Ed_journal_search && press->key() == Qt::Key_Down && m_model->rowCount() > 0) {
        Tv_journal->setFocus(Qt::TabFocusReason);
        if (currentRow() < 0)
            Tv_journal->setCurrentIndex(m_model->index(0, 0));
        return true;
    }
    if (watched != Tv_journal)
        return ui::Panel::eventFilter(watched, event);
    switch (ui::pressedKey(*press)) {
    case Qt::Key_Return:
        // This runs in an event handler and not through a guardedSlot connection, so the call
        // needs its own guard.
        ui::guarded([this] { B_openClick(); });
        return true;
    // In a table view Home by itself moves to the row's first cell; here it goes to the first row
    // of the list.
    case Qt::Key_Home:
        if (m_model->rowCount() > 0)
            Tv_journal->setCurrentIndex(m_model->index(0, 0));
        return true;
    case Qt::Key_End:
        // The last row read so far; the next page comes in behind it.
        if (m_model->rowCount() > 0) {
            // With 200 rows read, this makes row 199 current. Pressing End again moves on to the
            // end of the rows added since.
            Tv_journal->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
            if (m_model->canFetchMore({}))
                m_model->fetchMore({});
        }
        return true;
    default:
        return ui::Panel::eventFilter(watched, event);
    }
}

} // namespace vormid::journal
