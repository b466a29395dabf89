#pragma once

// The rules of a card (store/CardStore.h) that both the windows and vormid-cli keep: the rows
// a new own card starts with, the title as a row ("Название"), the rows named like a kind of
// field (ИНН, КПП, ОГРН, БИК, Расчётный счёт, Корр. счёт) checked like that kind, and what
// keeps a card from being stored.

#include "forms/FieldKind.h"
#include "store/CardStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vormid::templates {

// The rows a new own card starts with, in order: "Полное наименование", "ИНН", "КПП", "ОГРН",
// "Юридический адрес", "Банк", "БИК", "Расчётный счёт", "Корр. счёт", "Руководитель",
// "Должность руководителя", "Действует на основании", "Телефон", "Эл. почта".
QStringList standardCardRows();

// "Название": the title, where a table or a block names it as a row.
QString cardTitleRow();

// The kind a row of this name is checked as; nothing for a row of no requisite's name.
std::optional<forms::FieldKind> requisiteKindOf(const QString& rowName);

// The value of the card's row named name (cardRowKey), or for "Название", unless a row of the
// card bears that name, its title; nothing when the card has no such row.
std::optional<QString> cardValue(const store::Card& card, const QString& name);

// Why the value does not fit the kind of the row named rowName, with the БИК of its card for
// the accounts: "«ИНН»: «123». ИНН — 10 цифр у организации или 12 у физического лица"; empty
// when it fits, or the row is of no requisite's name.
QString rowValueProblem(const QString& rowName, const QString& value, const QString& bik);

// The card as it is stored: its title and its rows' names without blanks at their ends, and
// no row left that has neither a name nor a value.
store::Card tidiedCard(store::Card card);

// What keeps the (tidied) card from being stored, one line each: no title, a row with a value
// but no name, a row named "Название" (the title is that), two rows of one name, a value that
// does not fit its row's kind. Empty when
// nothing does. The title taken by another card is the store's to say.
QStringList cardProblems(const store::Card& card);
// The message that a card with these problems is not saved.
QString cardProblemsMessage(const QStringList& problems);

} // namespace vormid::templates
