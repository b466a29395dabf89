#include "base/Reason.h"

#include <cerrno>
#include <cstring>

namespace vormid::base {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Where message's detail line begins (at its line break), or npos.
std::size_t detailStart(std::string_view message)
{
    const std::string lead = "\n" + std::string(kDetailLead);
    const std::size_t at = message.rfind(lead);
    if (at == std::string_view::npos || message.find('\n', at + 1) != std::string_view::npos)
        return std::string_view::npos;
    return at;
}

} // namespace

std::string withDetail(std::string_view message, std::string_view detail)
{
    detail = trimmed(detail);
    std::string result(message);
    if (detail.empty())
        return result;
    std::string line;
    for (const char c : detail)
        line += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    // Blanks where line breaks were may follow one another.
    std::string oneLine;
    for (const char c : line) {
        if (c != ' ' || oneLine.empty() || oneLine.back() != ' ')
            oneLine += c;
    }
    if (detailStart(result) != std::string::npos)
        return result + "; " + oneLine;
    return result + "\n" + std::string(kDetailLead) + oneLine;
}

std::string beforeDetail(std::string_view message, std::string_view addition)
{
    const std::size_t at = detailStart(message);
    if (at == std::string_view::npos)
        return std::string(message) + std::string(addition);
    return std::string(message.substr(0, at)) + std::string(addition) + std::string(message.substr(at));
}

std::string systemReason(int error)
{
    switch (error) {
    case ENOENT: return "файл или папка не найдены";
    case ENOTDIR: return "в пути есть файл там, где должна быть папка";
    case EISDIR: return "это папка, а не файл";
    case EACCES:
    case EPERM: return "нет прав доступа";
    case EROFS: return "диск открыт только для чтения";
    case ENOSPC: return "на диске нет места";
    case EDQUOT: return "исчерпана дисковая квота";
    case EFBIG: return "файл слишком большой для этого диска";
    case EEXIST: return "файл с этим именем уже есть";
    case ENOTEMPTY: return "папка не пуста";
    case ENAMETOOLONG: return "слишком длинное имя файла или пути";
    case ELOOP: return "в пути слишком много символических ссылок";
    case EXDEV: return "файл нельзя переместить на другой диск";
    case EBUSY:
    case ETXTBSY: return "файл занят другой программой";
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case ENOMEM: return "недостаточно памяти";
    case EIO: return "ошибка чтения или записи диска (возможно, носитель неисправен или отключён)";
    case ENXIO:
    case ENODEV: return "устройство недоступно";
    default: break;
    }
    return withDetail("системная ошибка", std::string(std::strerror(error)) + " (errno " + std::to_string(error) + ")");
}

} // namespace vormid::base
