#pragma once

// The rows entered for a repeating category, checked as the filling window and a batch check
// them: a row left wholly empty is dropped; in the others every cell must be filled, and fit
// its field's kind (forms/FieldKind.h) as a single field must.

#include "templates/NewTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vormid::templates {

// Why value does not fit the kind of the category's field at column, within row (an account
// is checked against the БИК of the same row); nothing when it fits. An empty value fits.
std::optional<QString> cellProblem(const NewCategory& category, const QStringList& row, qsizetype column);

struct RowProblem
{
    int row = 0;      // 1 for the first row entered
    QString field;    // the field's name
    QString reason;   // "не заполнено", or why the value does not fit its kind
    QString value;    // as typed; empty for an empty cell
};

struct CheckedRows
{
    QList<QStringList> kept; // the rows that are not wholly empty, in order
    QList<RowProblem> problems;
};

// Checks rows of category: each a value per field, in order (a missing value counts as empty).
// A value is empty when it is blank.
CheckedRows checkRows(const NewCategory& category, const QList<QStringList>& rows);

// "строка 2, «Цена»: не заполнено" or "строка 3, «Цена»: «12,3,4» — не сумма".
QString rowProblemText(const RowProblem& problem);
// What it says after the field: "не заполнено" or "«12,3,4» — не сумма".
QString rowProblemReason(const RowProblem& problem);

} // namespace vormid::templates
