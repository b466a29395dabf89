/*
 * Checks the rows typed for a repeating category and words the problems found. checkRows drops
 * blank rows, asks cellProblem about each filled cell of the others, and gathers the kept rows and
 * all problems side by side; the two text functions turn a problem into a message.
 */
#include "templates/EnteredRows.h"

#include "forms/FieldKind.h"

namespace vormid::templates {

namespace {

forms::FieldKind kindOf(const NewCategory& category, qsizetype column)
{
    return forms::storedKind(category.types.value(column).toStdString());
}

bool blank(const QString& value)
{
    return value.trimmed().isEmpty();
}

} // namespace

std::optional<QString> cellProblem(const NewCategory& category, const QStringList& row, qsizetype column)
{
    const QString value = row.value(column);
    if (blank(value))
        return std::nullopt;
    QString bik;
    for (qsizetype c = 0; c < category.fields.size(); ++c) {
        // The БИК is looked up across the whole row, so it may stand before or after the account;
        // without such a field it stays empty.
        if (kindOf(category, c) == forms::FieldKind::Bik)
            bik = row.value(c).trimmed();
    }
    const std::optional<std::string> problem = forms::valueProblem(kindOf(category, column), value.toStdString(), bik.toStdString());
    if (!problem)
        return std::nullopt;
    return QString::fromStdString(*problem);
}

CheckedRows checkRows(const NewCategory& category, const QList<QStringList>& rows)
{
    CheckedRows checked;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        bool any = false;
        for (qsizetype c = 0; c < category.fields.size(); ++c)
            any = any || !blank(row.value(c));
        // A dropped row still counts in r: if row 1 is blank and row 2 faulty, the problem says
        // row 2, though that row is first in kept.
        if (!any)
            continue;
        for (qsizetype c = 0; c < category.fields.size(); ++c) {
            const QString value = row.value(c);
            if (blank(value))
                checked.problems.append({int(r + 1), category.fields[c], QStringLiteral("не заполнено"), {}});
            else if (const std::optional<QString> reason = cellProblem(category, row, c))
                checked.problems.append({int(r + 1), category.fields[c], *reason, value});
        }
        // Each kept row gets exactly one value per field: with three fields, a row of five loses
        // two and a row of two gains an empty one. Rows with problems are kept too, so callers
        // must look at problems as well.
        QStringList kept = row.mid(0, category.fields.size());
        while (kept.size() < category.fields.size())
            kept.append(QString());
        checked.kept.append(kept);
    }
    return checked;
}

QString rowProblemReason(const RowProblem& problem)
{
    if (problem.value.isEmpty())
        return problem.reason;
    QString shown = problem.value.simplified();
    // A value of 61 characters is cut to 59 plus the ellipsis, 60 in all.
    if (shown.size() > 60)
        shown = shown.left(59) + QStringLiteral("…");
    // Both texts go in with one arg call, so a "%2" typed by the user is shown as typed and not
    // taken for a marker.
    return QStringLiteral("«%1» — %2").arg(shown, problem.reason);
}

QString rowProblemText(const RowProblem& problem)
{
    return QStringLiteral("строка %1, «%2»: ").arg(problem.row).arg(problem.field) + rowProblemReason(problem);
}

} // namespace vormid::templates
