/*
 * Holds the rules for a card's rows: which are standard, which carry a checked requisite, how a
 * value is found by name, and what keeps a card from being saved. Row names are compared by
 * store::cardRowKey(), so spelling variants with one key are the same row. tidiedCard() drops
 * blank rows, which cardProblems() would otherwise report as nameless, so tidying belongs before
 * checking. cardProblems() returns ready lines, and cardProblemsMessage() joins them under a
 * heading.
 */
#include "templates/CardRules.h"

#include <QSet>

namespace vormid::templates {

// The title is not among these rows, as cardProblems() rejects a row bearing its name.
QStringList standardCardRows()
{
    return {QStringLiteral("Полное наименование"),
            QStringLiteral("ИНН"),
            QStringLiteral("КПП"),
            QStringLiteral("ОГРН"),
            QStringLiteral("Юридический адрес"),
            QStringLiteral("Банк"),
            QStringLiteral("БИК"),
            QStringLiteral("Расчётный счёт"),
            QStringLiteral("Корр. счёт"),
            QStringLiteral("Руководитель"),
            QStringLiteral("Должность руководителя"),
            QStringLiteral("Действует на основании"),
            QStringLiteral("Телефон"),
            QStringLiteral("Эл. почта")};
}

QString cardTitleRow()
{
    return QStringLiteral("Название");
}

std::optional<forms::FieldKind> requisiteKindOf(const QString& rowName)
{
    const std::optional<forms::FieldKind> kind = forms::kindNamed(rowName.trimmed().toStdString());
    if (!kind)
        return std::nullopt;
    // Of the kinds a name can stand for, these six are checked on a card. Other names, such as
    // those of free text rows, give nullopt, and rowValueProblem() accepts their values unchecked.
    switch (*kind) {
    case forms::FieldKind::Inn:
    case forms::FieldKind::Kpp:
    case forms::FieldKind::Ogrn:
    case forms::FieldKind::Bik:
    case forms::FieldKind::Account:
    case forms::FieldKind::CorrespondentAccount:
        return kind;
    default:
        return std::nullopt;
    }
}

std::optional<QString> cardValue(const store::Card& card, const QString& name)
{
    const QString key = store::cardRowKey(name);
    // The title is answered before the rows are searched, so a row of that name could never supply
    // the value.
    if (key == store::cardRowKey(cardTitleRow()))
        return card.title;
    for (const store::CardRow& row : card.rows) {
        if (store::cardRowKey(row.name) == key)
            return row.value;
    }
    // Nullopt means no such row; a row that exists but is empty returns its empty value. Callers
    // that need a filled value test for that themselves.
    return std::nullopt;
}

QString rowValueProblem(const QString& rowName, const QString& value, const QString& bik)
{
    const std::optional<forms::FieldKind> kind = requisiteKindOf(rowName);
    if (!kind)
        return {};
    // The card's БИК is passed along with every kind, so that a value can be checked against it.
    const std::optional<std::string> problem = forms::valueProblem(*kind, value.toStdString(), bik.toStdString());
    if (!problem)
        return {};
    return QStringLiteral("«%1»: «%2». %3").arg(rowName, value, QString::fromStdString(*problem));
}

store::Card tidiedCard(store::Card card)
{
    card.title = card.title.trimmed();
    QList<store::CardRow> rows;
    for (store::CardRow& row : card.rows) {
        row.name = row.name.trimmed();
        // A row goes only when both its name and its value are blank. A value without a name is
        // kept, so that cardProblems() can point it out instead of it being lost silently. Values
        // stay as typed, without trimming.
        if (!row.name.isEmpty() || !row.value.trimmed().isEmpty())
            rows.append(std::move(row));
    }
    card.rows = std::move(rows);
    return card;
}

QStringList cardProblems(const store::Card& card)
{
    QStringList problems;
    if (card.title.trimmed().isEmpty())
        problems << QStringLiteral("У карточки должно быть название");
    const std::string_view bikName = forms::kindName(forms::FieldKind::Bik);
    // Found before the loop, since an account row may stand above the БИК row. The name comes from
    // forms::kindName(), and a card without such a row passes an empty string.
    const QString bik = cardValue(card, QString::fromUtf8(bikName.data(), qsizetype(bikName.size()))).value_or(QString());
    QSet<QString> seen;
    QSet<QString> repeated;
    for (const store::CardRow& row : card.rows) {
        const QString key = store::cardRowKey(row.name);
        if (key.isEmpty()) {
            problems << QStringLiteral("У строки со значением «%1» нет названия").arg(row.value);
            continue;
        }
        if (key == store::cardRowKey(cardTitleRow())) {
            problems << QStringLiteral("Строки «%1» в карточке не бывает: название карточки вводится над её строками")
                            .arg(row.name);
            continue;
        }
        if (seen.contains(key)) {
            // A name found three times is reported once: the second occurrence adds the line and
            // the key to repeated, and the third finds it there. The values of repeated rows are
            // not checked, only that of the first.
            if (!repeated.contains(key))
                problems << QStringLiteral("Строка «%1» есть в карточке дважды").arg(row.name);
            repeated.insert(key);
            continue;
        }
        seen.insert(key);
        const QString problem = rowValueProblem(row.name, row.value, bik);
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}

QString cardProblemsMessage(const QStringList& problems)
{
    return QStringLiteral("Карточку нельзя сохранить:\n") + problems.join(QLatin1Char('\n'));
}

} // namespace vormid::templates
