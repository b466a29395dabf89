#pragma once

#include <string>
#include <string_view>

namespace vormid::engine {

// UTF-8 as the engine reads and writes it. Decoding never fails: a byte that does not start
// a valid sequence stands for itself as a code point no text character can have.
class Utf8
{
public:
    // First value used for undecodable bytes (kInvalidBase + byte).
    static constexpr char32_t kInvalidBase = 0x110000;

    // Decodes the code point at text[pos] and advances pos past it.
    static char32_t decode(std::string_view text, std::size_t& pos)
    {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            ++pos;
            return lead;
        }
        return decodeSequence(text, pos);
    }
    // Encodes a code point; an undecodable byte (kInvalidBase + byte) is written back as it was.
    static void append(std::string& out, char32_t codePoint);
    // Valid UTF-8 holding only characters XML 1.0 allows; anything else becomes U+FFFD.
    static std::string toXmlText(std::string_view text);

private:
    static char32_t decodeSequence(std::string_view text, std::size_t& pos);
};

} // namespace vormid::engine
