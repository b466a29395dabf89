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

QStringList kindProblems(const QList<TemplateField>& fields, const QStringList& values)
{
    QStringList problems;
    problems.reserve(fields.size());
    // Each field's kind read once; the fields of one category share its БИК.
    for (qsizetype first = 0; first < fields.size();) {
        qsizetype end = first + 1;
        while (end < fields.size() && fields.at(end).category == fields.at(first).category)
            ++end;
        QList<forms::FieldKind> kinds;
        kinds.reserve(end - first);
        for (qsizetype i = first; i < end; ++i)
            kinds.append(fields.at(i).kind());
        const std::string bik = bikOf(kinds, values.mid(first, end - first)).toStdString();
        for (qsizetype i = first; i < end; ++i) {
            const std::optional<std::string> problem =
                forms::valueProblem(kinds.at(i - first), values.value(i).toStdString(), bik);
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

QStringList formProblemLines(const std::vector<engine::FormProblem>& problems, const QStringList& names)
{
    QStringList lines;
    for (const engine::FormProblem& problem : problems) {
        const QString name = names.value(qsizetype(problem.field) - 1);
        lines.append(QString::fromStdString(
            forms::problemMessage(problem.field, name.toStdString(), problem.value, problem.reason, problem.form)));
    }
    return lines;
}

} // namespace vormid::templates
