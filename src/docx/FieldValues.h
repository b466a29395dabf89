#pragma once

// What a fill puts into a document: one value per field. Field k's anchors take values[k - 1]:
// "<qk>" the value as given, "<qk:форма>" the value in that form (forms/ValueForm.h), each form
// worked out once per value however many anchors ask for it. A form that cannot take its
// value is a FormProblem, and a document with one is not filled.

#include "forms/ValueForm.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace vormid::engine {

class FieldValue
{
public:
    FieldValue(std::string value = {})
        : m_text(std::move(value))
    {
    }
    FieldValue(const char* value)
        : m_text(value)
    {
    }

    // A field of a table's column (a repeating category's): value for "<qk>" (none: the rows
    // take theirs), and the column's values, one per row entered, which the column's forms
    // count ("<qk:итого>", forms/Totals.h).
    FieldValue(std::string value, std::vector<std::string> column)
        : m_text(std::move(value))
        , m_column(std::move(column))
        , m_hasColumn(true)
    {
    }

    // The value as given: what "<qk>" takes.
    const std::string& text() const { return m_text; }
    // What form reads: for a total of the column, what it counts ("1750,00"), else text().
    std::string readBy(const forms::Form& form) const;

    // The value in form: its text, or why the form cannot take it. Worked out at the first call
    // for a form (forms written alike, Form::text(), are one form) and kept; not to be called
    // from two threads at once.
    const forms::FormResult& inForm(const forms::Form& form) const;

private:
    std::string m_text;
    std::vector<std::string> m_column;
    bool m_hasColumn = false;
    mutable std::deque<std::pair<std::string, forms::FormResult>> m_forms; // by Form::text()
};

// values[k - 1] fills field k.
using FieldValues = std::vector<FieldValue>;

// A form of a field's anchor that cannot take the field's value.
struct FormProblem
{
    unsigned field = 0;
    std::string value;  // as given; for a total of a column, what it counts
    std::string form;   // as written, its blanks collapsed (Form::text())
    std::string reason; // FormResult::reason: "не сумма"
};

// "Поле 3: «12,3,4» — не сумма (форма «сумма прописью»)" (forms::problemMessage, without the
// field's name, which the engine does not know).
std::string problemText(const FormProblem& problem);

} // namespace vormid::engine
