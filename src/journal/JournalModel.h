#pragma once

// The register of documents as a list for a view: the rows a filter gives, newest first,
// fetched a page at a time as the view scrolls to them, so that a register of any size opens
// at once. Each row keeps what the list shows; the whole row is read again when it is used.

#include "store/JournalStore.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>

namespace vormid::journal {

class JournalModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Date, Number, Template, Document, Values, ColumnCount };
    // Rows fetched at a time.
    static constexpr int kPage = 200;

    // journal: how to reach the register now (the main window's catalogue may change).
    explicit JournalModel(std::function<store::JournalStore&()> journal, QObject* parent = nullptr);

    // The rows of this filter from the first one: the first page read now.
    void setFilter(const store::JournalFilter& filter);
    const store::JournalFilter& filter() const { return m_filter; }
    // The same filter read again (after documents were made or rows removed).
    void reload();

    // What a row of the list stands for.
    struct Row
    {
        qint64 id = 0;
        QDateTime madeAt;
        std::optional<qint64> number;
        QString templateName;
        QString templateKind;
        QString documentName;
        QString documentPath;
        QString values; // the first values, on one line
        bool replaced = false;
        bool documentThere = false; // the file is at its path (as the row was read)
    };
    const Row& rowAt(int row) const { return m_rows.at(row); }
    // The row's document was found missing: the row stays, greyed.
    void documentGone(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QList<Row> page(const std::optional<store::JournalCursor>& after);

    std::function<store::JournalStore&()> m_journal;
    store::JournalFilter m_filter;
    QList<Row> m_rows;
    bool m_more = false;
    // Where the next page starts.
    store::JournalCursor m_last;
};

// The first values of a document on one line, as the list shows them: "ООО «Ромашка»; 150000";
// the document's number, which the list shows apart, left out.
QString valuesLine(const QList<store::JournalField>& fields, std::optional<qint64> number);

} // namespace vormid::journal
