#pragma once

// Kinds of a field (`type_pole`): what its value is, so that it is checked as it is typed.
// The stored text is the kind's name; a catalogue's "Текст" of old is the kind Текст, and a
// name this program does not know reads as Текст too, kept as stored.
//
// Which forms suit which kind (the anchor check reports "<q5:сумма прописью> у поля вида
// «ФИО»" otherwise):
//   Текст, Многострочный текст   every form: a text may hold anything, so its value is
//                                checked by the form when the document is filled
//   Число, Сумма                 число, прописью, сумма, сумма прописью
//   Дата                         дата, дата полностью
//   Номер                        число, прописью, номер/год
//   ФИО                          the cases, инициалы, инициалы спереди and a case with them
//   ИНН, КПП, ОГРН, БИК, Расчётный счёт, Корр. счёт
//                                none: a requisite is written as typed (<qN>)
// A job title or another phrase to decline is a Текст field.
//
// A Номер field holds the document's number in the register of documents: a whole number
// from 1, counted per template and year (the filling window offers the next free one).

#include "forms/ValueForm.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vormid::forms {

enum class FieldKind {
    Text,
    MultilineText,
    Number,
    Amount,
    Date,
    DocumentNumber,
    PersonName,
    Inn,
    Kpp,
    Ogrn,
    Bik,
    Account,
    CorrespondentAccount,
};

// Every kind, in the order the `type_pole` box offers them.
const std::array<FieldKind, 13>& fieldKinds();

// "Текст", "Многострочный текст", "Число", "Сумма", "Дата", "Номер", "ФИО", "ИНН", "КПП",
// "ОГРН", "БИК", "Расчётный счёт", "Корр. счёт".
std::string_view kindName(FieldKind kind);

// The kind a name names, matched whatever its letter case and blanks, "е" for "ё" too.
std::optional<FieldKind> kindNamed(std::string_view name);
// The kind of a stored `type_pole`: kindNamed, or Текст for an empty or unknown name.
FieldKind storedKind(std::string_view stored);

// Why a value does not fit its kind, for the field's tooltip; nothing when it fits. An empty
// value fits every kind. A settlement or correspondent account is checked against bik, the
// value of the БИК field of its category, when that is a БИК.
std::optional<std::string> valueProblem(FieldKind kind, std::string_view value, std::string_view bik = {});

// The number a value of a Номер field gives: digits only (blanks at either end aside), from 1
// to kMaxDocumentNumber; nothing for any other value.
inline constexpr std::uint64_t kMaxDocumentNumber = 999'999'999;
std::optional<std::uint64_t> documentNumber(std::string_view value);

// The kind's values may be written in the form.
bool formSuits(const Form& form, FieldKind kind);

// "<q5:сумма прописью> у поля вида «ФИО»".
std::string unsuitedFormMessage(unsigned field, std::string_view formText, FieldKind kind);

} // namespace vormid::forms
