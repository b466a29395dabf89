/*
 * Converts between UTF-8 bytes and code points so that malformed input survives: decodeSequence
 * gives a bad byte a value from kInvalidBase up, and append turns that value back into the same
 * byte. toXmlText uses both, but puts U+FFFD where XML allows no such character.
 */
#include "docx/Utf8.h"

namespace vormid::engine {

char32_t Utf8::decodeSequence(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // C0, C1 and F5 to FF match no branch, since they could only start overlong forms or values
    // past U+10FFFF; length stays 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    }
    // Keeps the loop below inside text. Only the lead byte is consumed, so a cut-off E2 82 comes
    // out as 0x1100E2, then 0x110082.
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return kInvalidBase + lead;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kInvalidBase + lead;
        }
        // For E2 82 AC the value goes 0x02, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Well-formed bytes can still be invalid: E0 80 80 gives 0, below the minimum 0x800; ED A0 80
    // gives the surrogate 0xD800; F4 90 80 80 gives 0x110000, which would collide with
    // kInvalidBase.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return kInvalidBase + lead;
    }
    pos += length;
    return value;
}

void Utf8::append(std::string& out, char32_t c)
{
    // Must come first, or these values would fall through to the four-byte branch.
    if (c >= kInvalidBase) {
        out += static_cast<char>(c - kInvalidBase);
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8::toXmlText(std::string_view text)
{
    // What is allowed is copied a stretch at a time; ASCII beyond the controls is read a byte
    // at a time, the rest decoded.
    std::string out;
    out.reserve(text.size());
    std::size_t kept = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead >= 0x20 && lead < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t c = decode(text, pos);
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
                             || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!allowed) {
            // With the bytes a, b, 0x01, c, d, this copies "ab", U+FFFD follows, and kept moves to
            // 3; "cd" is copied after the loop.
            out.append(text.substr(kept, start - kept));
            append(out, 0xFFFD);
            kept = pos;
        }
    }
    out.append(text.substr(kept));
    return out;
}

} // namespace vormid::engine
