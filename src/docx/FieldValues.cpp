#include "docx/FieldValues.h"

namespace vormid::engine {

const forms::FormResult& FieldValue::inForm(const forms::Form& form) const
{
    for (const auto& [text, result] : m_forms) {
        if (text == form.text())
            return result;
    }
    return m_forms.emplace_back(form.text(), form.apply(m_text)).second;
}

std::string problemText(const FormProblem& problem)
{
    return forms::problemMessage(problem.field, {}, problem.value, problem.reason, problem.form);
}

} // namespace vormid::engine
