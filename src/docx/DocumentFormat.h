#pragma once

// Word processor documents that are not Office Open XML, told apart by their first bytes:
// what the engine does not open, and what LibreOffice can make a .docx of.

#include <cstddef>
#include <string>
#include <string_view>

namespace vormid::engine {

enum class ForeignFormat {
    None,         // none of these (perhaps a .docx)
    Compound,     // an OLE compound file: a Word 97-2003 .doc, or a .docx protected by a password
    OpenDocument, // an OpenDocument text (.odt, .ott)
    Rtf,          // Rich Text Format
};

// How many first bytes of a file foreignFormatOf needs.
inline constexpr std::size_t kFormatHeadSize = 128;

// The format of the file that begins with head (its first kFormatHeadSize bytes or all of it).
ForeignFormat foreignFormatOf(std::string_view head);

// Why the engine does not open a file of that format, in the user's words: "это документ
// OpenDocument (.odt), а не документ Word (.docx)". Empty for None.
std::string foreignFormatReason(ForeignFormat format);

} // namespace vormid::engine
