#include "docx/FieldValues.h"

#include "forms/Totals.h"

namespace vormid::engine {

const forms::FormResult& FieldValue::inForm(const forms::Form& form) const
{
    for (const auto& [text, result] : m_forms) {
        if (text == form.text())
            return result;
    }
    // A column's total counts the column; without one, the form says why it has nothing to count.
    return m_forms
        .emplace_back(form.text(), form.isColumnTotal() && m_hasColumn ? forms::applyToColumn(form, m_column) : form.apply(m_text))
        .second;
}

std::string FieldValue::readBy(const forms::Form& form) const
{
    if (!form.isColumnTotal() || !m_hasColumn)
        return m_text;
    const forms::FormResult counted = forms::columnValue(form, m_column);
    return counted.ok() ? counted.text : m_text;
}

std::string problemText(const FormProblem& problem)
{
    return forms::problemMessage(problem.field, {}, problem.value, problem.reason, problem.form);
}

} // namespace vormid::engine
