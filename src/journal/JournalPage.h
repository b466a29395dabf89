#pragma once

// The main window's "Журнал" page: the documents made from the catalogue's templates, newest
// first (JournalModel), with a search over names and values, a choice of template and a
// period above the list, and for the current row "Открыть", "Папка" and "Заполнить снова";
// "Выгрузить…" writes the rows shown as a table, "Очистить журнал…" removes the rows made
// before a day, after a question.

#include "app/Controls.h"
#include "store/JournalStore.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vormid {

namespace templates {
class Catalogue;
}

namespace journal {

class JournalModel;

class JournalPage : public ui::Panel
{
    Q_OBJECT
public:
    // catalogue: the store whose register the page shows, read at the moment of use.
    JournalPage(templates::Catalogue& catalogue, QWidget* parent);

    // "Заполнить снова" hands the row over to this: the filling window of its template.
    void setRefill(std::function<void(const store::JournalEntry&)> refill) { m_refill = std::move(refill); }

    // As the menu opens the page: the templates and the rows read again, the search, the
    // template and the period as they were.
    void open();
    // The rows read again with the filter as it stands.
    void reload();

    // --- handlers
    void filterChanged();
    void B_openClick();
    void B_folderClick();
    void B_refillClick();
    void B_exportClick();
    void B_clearClick();

    // Tab visits these in this order.
    QList<QWidget*> tabOrder() const;
    // Where the keyboard starts on the page.
    QWidget* firstControl() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::JournalStore& journal();
    store::JournalFilter currentFilter() const;
    void fillTemplates();
    // The row the keyboard or the pointer chose; -1 for none.
    int currentRow() const;
    void updateButtons();
    // The current row's document, when it is there; otherwise says so and greys the row.
    std::optional<QString> currentDocument();

    templates::Catalogue& m_catalogue;
    std::function<void(const store::JournalEntry&)> m_refill;
    JournalModel* m_model = nullptr;

    QLineEdit* Ed_journal_search = nullptr;
    QComboBox* Cb_journal_template = nullptr;
    QCheckBox* Chk_journal_from = nullptr;
    QDateEdit* De_journal_from = nullptr;
    QCheckBox* Chk_journal_to = nullptr;
    QDateEdit* De_journal_to = nullptr;
    QTableView* Tv_journal = nullptr;
    QPushButton* B_journal_open = nullptr;
    QPushButton* B_journal_folder = nullptr;
    QPushButton* B_journal_refill = nullptr;
    QPushButton* B_journal_export = nullptr;
    QPushButton* B_journal_clear = nullptr;
};

} // namespace journal
} // namespace vormid
