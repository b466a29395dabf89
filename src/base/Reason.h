#pragma once

// A message for the user says what happened in the user's words, with the file it happened
// to. Where the words of a library or of the system help someone asked for support, they
// follow on the message's last line, "Подробности: ...", and nowhere else.

#include <string>
#include <string_view>

namespace vormid::base {

// How the line of technical detail begins.
inline constexpr std::string_view kDetailLead = "Подробности: ";

// message, then detail on a line of its own (its line breaks made blanks); message alone
// when detail is empty. A detail line message had already stays last, and the two details
// share it.
std::string withDetail(std::string_view message, std::string_view detail);

// message with addition put after its text and before its detail line, which stays last.
std::string beforeDetail(std::string_view message, std::string_view addition);

// Why a system call failed (error is an errno value) in the user's words: "нет прав
// доступа", "на диске нет места". An error that has no words of its own here is
// "системная ошибка" with the system's text and number as the detail line.
std::string systemReason(int error);

} // namespace vormid::base
