/*
 * Works out why typed values do not suit their fields, and turns values and problems into what the
 * engine and the user take. kindProblems gives a list parallel to the fields, which
 * kindProblemLines then reads by the same index. rowFormProblems tries forms on table rows, and
 * formProblemLines words such engine problems. Lists here count fields from 0, while the forms'
 * map and the engine's problems count from 1.
 */
#include "templates/FieldChecks.h"

namespace vormid::templates {

QString fieldColumn(const QString& category, const QString& field)
{
    // Names may have been registered with blanks around them, which a heading would hide.
    return category.trimmed() + QStringLiteral(": ") + field.trimmed();
}

forms::FieldKind kindOf(const QString& storedType)
{
    return forms::storedKind(storedType.toStdString());
}

QString bikOf(const QList<forms::FieldKind>& kinds, const QStringList& values)
{
    const qsizetype at = kinds.indexOf(forms::FieldKind::Bik);
    return at < 0 ? QString() : values.value(at);
}

// Splits the fields into runs of neighbours with equal category names: A, A, B gives 0–1, then 2.
// A name that returns after another category starts a new run with a БИК of its own.
QStringList kindProblems(const QList<TemplateField>& fields, const QStringList& values)
{
    QStringList problems;
    problems.reserve(fields.size());
    // Each field's kind read once; the fields of one category share its БИК.
    for (qsizetype first = 0; first < fields.size();) {
        qsizetype end = first + 1;
        while (end < fields.size() && fields.at(end).category == fields.at(first).category)
            ++end;
        // The kinds of the whole run come first, because the БИК may stand after the account that
        // needs it.
        QList<forms::FieldKind> kinds;
        kinds.reserve(end - first);
        for (qsizetype i = first; i < end; ++i)
            kinds.append(fields.at(i).kind());
        const std::string bik = bikOf(kinds, values.mid(first, end - first)).toStdString();
        for (qsizetype i = first; i < end; ++i) {
            const std::optional<std::string> problem =
                forms::valueProblem(kinds.at(i - first), values.value(i).toStdString(), bik);
            // A fitting value adds an empty text, so that problems[i] stays the answer for
            // fields[i].
            problems.append(problem ? QString::fromStdString(*problem) : QString());
        }
        first = end;
    }
    return problems;
}

QStringList kindProblemLines(const QList<TemplateField>& fields, const QStringList& problems)
{
    QStringList lines;
    for (qsizetype k = 0; k < problems.size(); ++k) {
        // Both texts go into one arg call, so a "%2" inside a field's name is not taken for a
        // place to fill.
        if (!problems.at(k).isEmpty())
            lines.append(QStringLiteral("«%1»: %2").arg(fieldColumn(fields.at(k).category, fields.at(k).name), problems.at(k)));
    }
    return lines;
}

engine::FieldValues fieldValues(const QStringList& values)
{
    engine::FieldValues converted;
    converted.reserve(std::size_t(values.size()));
    for (const QString& value : values)
        converted.emplace_back(value.toStdString());
    return converted;
}

engine::FieldValues fieldValues(const DocumentValues& values)
{
    engine::FieldValues converted = fieldValues(values.values);
    for (const TableRows& table : values.tables) {
        for (qsizetype f = 0; f < table.fieldCount; ++f) {
            std::vector<std::string> column;
            column.reserve(std::size_t(table.rows.size()));
            for (const QStringList& row : table.rows)
                column.push_back(row.value(f).toStdString());
            const std::size_t field = std::size_t(table.firstField + f);
            // firstField counts from 0: with firstField 3, column 1 lands at index 4, which is
            // field 5. A column beyond the plain values is dropped.
            if (field < converted.size())
                converted[field] = engine::FieldValue(converted[field].text(), std::move(column));
        }
    }
    return converted;
}

QList<RowFormProblem> rowFormProblems(const std::map<unsigned, std::vector<forms::Form>>& forms,
                                      const DocumentValues& values, const QSet<unsigned>& skipped)
{
    QList<RowFormProblem> problems;
    for (qsizetype t = 0; t < values.tables.size(); ++t) {
        const TableRows& table = values.tables[t];
        for (qsizetype f = 0; f < table.fieldCount; ++f) {
            // The map's keys count from 1, hence one more than the index in fieldValues.
            const unsigned field = unsigned(table.firstField + f + 1);
            const auto of = forms.find(field);
            if (of == forms.end() || skipped.contains(field))
                continue;
            for (const forms::Form& form : of->second) {
                // A form over a whole column has no single row's value to be tried on.
                if (form.column() != forms::Form::Column::None)
                    continue;
                for (qsizetype r = 0; r < table.rows.size(); ++r) {
                    // A row shorter than the table is tried with an empty text.
                    const std::string value = table.rows[r].value(f).toStdString();
                    if (forms::FormResult result = form.apply(value); !result.ok())
                        problems.append({t, r, {field, value, form.text(), std::move(result.reason)}});
                }
            }
        }
    }
    return problems;
}

QStringList formProblemLines(const std::vector<engine::FormProblem>& problems, const QStringList& names)
{
    QStringList lines;
    for (const engine::FormProblem& problem : problems) {
        // Converted before the subtraction: an unsigned 0 would wrap round, while value() answers
        // -1 or a place past the end with an empty name.
        const QString name = names.value(qsizetype(problem.field) - 1);
        lines.append(QString::fromStdString(
            forms::problemMessage(problem.field, name.toStdString(), problem.value, problem.reason, problem.form)));
    }
    return lines;
}

} // namespace vormid::templates
