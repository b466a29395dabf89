#pragma once

// Russian declension of what a document says of a person: a name ("Фамилия Имя Отчество",
// or two words without a patronymic) or a phrase such as a job title ("генеральный
// директор"), one line at a time. Written from the grammar as rules by the word's ending,
// with the exceptions as small tables; Declension.cpp says what the rules cover.
//
// A line is read as a name when it has one to three words of letters and hyphens, each part
// starting with a capital ("Иванов Иван Иванович", "Римская-Корсакова Анна"), or three such
// words one of which is a patronymic, whatever their case ("иванов иван иванович"); a
// patronymic with "оглы" or "кызы" makes a fourth word ("Мамедов Рашид Гейдар оглы"). The
// words are taken as surname, first name and patronymic, or as first name, patronymic and
// surname when the second of three words is a patronymic and the third is not. The gender
// comes from the patronymic, else from the first name, else from the surname.
//
// Any other line is a phrase, declined by its head: the adjectives before the first noun,
// and that noun; the words after it are already in their case and stay. A phrase whose first
// word cannot be declined (an abbreviation "и. о.", a name in quotes, digits) stays whole.

#include <optional>
#include <string>
#include <string_view>

namespace vormid::forms {

enum class GrammaticalCase { Nominative, Genitive, Dative, Accusative, Instrumental, Prepositional };

// Where a name's initials stand: none, after the surname ("Иванов И. И.") or before it
// ("И. И. Иванов").
enum class Initials { None, AfterSurname, BeforeSurname };

// The line in the case, with the initials as asked. Empty when initials are asked for and
// the line is no name of two or more words. Blanks and words not declined stay as written.
std::optional<std::string> declineLine(std::string_view line, GrammaticalCase grammaticalCase, Initials initials);

// Two or three words of letters and inner hyphens, or three and "оглы"/"кызы": what a field
// of the kind ФИО takes. Blanks at either end do not count; the letter case does not either.
bool isPersonName(std::string_view line);

} // namespace vormid::forms
