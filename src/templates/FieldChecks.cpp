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
    for (qsizetype k = 0; k < fields.size(); ++k) {
        // The fields of the same category, for its БИК.
        qsizetype first = k;
        while (first > 0 && fields.at(first - 1).category == fields.at(k).category)
            --first;
        QList<forms::FieldKind> kinds;
        QStringList categoryValues;
        for (qsizetype i = first; i < fields.size() && fields.at(i).category == fields.at(k).category; ++i) {
            kinds.append(fields.at(i).kind());
            categoryValues.append(values.value(i));
        }
        const std::optional<std::string> problem = forms::valueProblem(
            fields.at(k).kind(), values.value(k).toStdString(), bikOf(kinds, categoryValues).toStdString());
        problems.append(problem ? QString::fromStdString(*problem) : QString());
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
