/*
 * Recognises a few document formats by their leading bytes and words the refusal for each.
 * foreignFormatOf compares two fixed signatures first and then looks into a zip header through
 * isOpenDocumentText; its result is what foreignFormatReason turns into text. Nothing here opens a
 * file: the caller supplies the head, which may be shorter than a header.
 */
#include "docx/DocumentFormat.h"

#include <cstdint>

namespace vormid::engine {

namespace {

// Needs at + 1 < bytes.size(), which the caller checks. The casts to unsigned char keep a byte
// above 0x7F from being sign-extended into the upper bits.
std::uint16_t littleEndian16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at])
                                      | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// An OpenDocument package stores its type first, uncompressed: the zip's first entry is
// "mimetype", and its data is the media type.
bool isOpenDocumentText(std::string_view head)
{
    // The fixed part of a zip local header takes 30 bytes and the entry name follows it. Checking
    // this size first keeps the reads at 26 to 29 in range.
    constexpr std::size_t kNameAt = 30;
    if (head.size() < kNameAt || !head.starts_with(std::string_view("PK\x03\x04", 4)))
        return false;
    const std::size_t nameLength = littleEndian16(head, 26);
    const std::size_t extraLength = littleEndian16(head, 28);
    if (head.substr(kNameAt, nameLength) != "mimetype")
        return false;
    // With an 8-byte name and no extra field the data starts at 38, and the 39-character type ends
    // at 77, within the 128-byte head. The bound check comes first because substr throws when its
    // start lies past the end. Matching by prefix also accepts the longer type of a text template.
    const std::size_t dataAt = kNameAt + nameLength + extraLength;
    return dataAt <= head.size() && head.substr(dataAt).starts_with("application/vnd.oasis.opendocument.text");
}

} // namespace

ForeignFormat foreignFormatOf(std::string_view head)
{
    if (head.starts_with(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return ForeignFormat::Compound;
    if (head.starts_with("{\\rtf"))
        return ForeignFormat::Rtf;
    if (isOpenDocumentText(head))
        return ForeignFormat::OpenDocument;
    // An ordinary zip ends up here too, so None does not mean that the file is a readable .docx.
    return ForeignFormat::None;
}

std::string foreignFormatReason(ForeignFormat format)
{
    switch (format) {
    case ForeignFormat::None: break;
    case ForeignFormat::Compound:
        return "это документ старого формата Word (.doc) или документ, защищённый паролем, а программа открывает "
               "только документы Word (.docx) без пароля";
    case ForeignFormat::OpenDocument: return "это документ OpenDocument (.odt), а не документ Word (.docx)";
    case ForeignFormat::Rtf: return "это документ RTF (.rtf), а не документ Word (.docx)";
    }
    return {};
}

} // namespace vormid::engine
