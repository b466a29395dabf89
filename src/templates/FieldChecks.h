#pragma once

// The checks of the values of a template's fields before a document is filled, the same in the
// filling window, in a batch and in vormid-cli: each value against its field's kind
// (forms/FieldKind.h), and each form of the document's anchors against its field's value
// (engine::FormProblem). Both say which field, by its name.

#include "docx/FieldValues.h"
#include "forms/FieldKind.h"
#include "templates/TemplateFields.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// forms::problemMessage for each problem, the field named by names[k - 1] when there is one:
// "Поле 3 «Сумма договора»: «12,3,4» — не сумма (форма «сумма прописью»)".
QStringList formProblemLines(const std::vector<engine::FormProblem>& problems, const QStringList& names = {});

} // namespace vormid::templates
