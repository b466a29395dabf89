#pragma once

// The checks of the values of a template's fields before a document is filled, the same in the
// filling window, in a batch and in vormid-cli: each value against its field's kind
// (forms/FieldKind.h), and each form of the document's anchors against its field's value
// (engine::FormProblem). Both say which field, by its name.

#include "docx/FieldValues.h"
#include "forms/FieldKind.h"
#include "templates/DocumentValues.h"
#include "templates/TemplateFields.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace vormid::templates {

// The heading of a field's column in a table, and its name in messages: its category's name, a
// colon and a space, its name, both without the blanks around them.
QString fieldColumn(const QString& category, const QString& field);

// The kind of a stored type_pole, as the windows and the checks read it.
forms::FieldKind kindOf(const QString& storedType);

// What an account of a category is checked against: the value of the category's first БИК
// field (kinds and values of the category's fields, in order), or nothing when it has none.
QString bikOf(const QList<forms::FieldKind>& kinds, const QStringList& values);

// Why values[k] does not fit the kind of fields[k], or an empty text when it does, for every
// field: an account against the БИК of its category (the fields next to it of the same
// category name).
QStringList kindProblems(const QList<TemplateField>& fields, const QStringList& values);

// One line per field with a problem (problems as kindProblems gives them), the field named as
// its column in a table ("Категория: Поле"): "«Договор: Сумма»: Не сумма: …".
QStringList kindProblemLines(const QList<TemplateField>& fields, const QStringList& problems);

// The values as the engine takes them: values[k - 1] fills field k.
engine::FieldValues fieldValues(const QStringList& values);
// The same with the rows of repeating categories: a field of one takes its column's values,
// which its totals count.
engine::FieldValues fieldValues(const DocumentValues& values);

// A form of a table's row that cannot take a row's value: the table (its place in
// DocumentValues::tables), the row (from 0) and the problem.
struct RowFormProblem
{
    qsizetype table = 0;
    qsizetype row = 0;
    engine::FormProblem problem;
};

// The forms of the rows' anchors (forms: a document's anchors' forms by field, those of a
// table's column aside) that cannot take a row's value, table by table, field by field, row by
// row; the fields in skipped are left out (a column whose rows are already told not to fit).
QList<RowFormProblem> rowFormProblems(const std::map<unsigned, std::vector<forms::Form>>& forms,
                                      const DocumentValues& values, const QSet<unsigned>& skipped = {});

// forms::problemMessage for each problem, the field named by names[k - 1] when there is one:
// "Поле 3 «Сумма договора»: «12,3,4» — не сумма (форма «сумма прописью»)".
QStringList formProblemLines(const std::vector<engine::FormProblem>& problems, const QStringList& names = {});

} // namespace vormid::templates
