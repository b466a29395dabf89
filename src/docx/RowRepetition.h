#pragma once

// The rows of a repeating category written into its table: a category whose fields are a
// table's columns, and whose rows are entered as many as the deal has.
//
// A template row is a table row (w:tr) whose text holds an anchor of one of the category's
// fields, "<qK>" or "<qK:форма>", other than a total of its column ("<qK:итого>"), which may
// stand in a row of the same table below. It is written once per entered row, in its place,
// each copy the whole row as it stands (its properties, borders, merged cells, paragraphs and
// runs), its anchors of the category's fields taking that row's values ("<qK:форма>" in that
// form, forms/ValueForm.h), "<qK:№>" the row's number from 1; the rest of the row (anchors of
// other fields) stays for the fill, so they take one value in every copy. A row's anchors are
// replaced field after field, as the fill replaces anchors, so that a value holding a later
// field's anchor of the same row has it filled too. Rows of a table that hold no such anchor
// stay as they are; so does everything outside the table. A row in a template row (a table in
// a cell) is written out first, in every copy of its row. Without any entered row a template
// row is written once, its category's anchors empty, so that its table keeps a row. A form
// that cannot take a row's value stops the fill (EngineError naming the field, the value and
// the row).

#include "docx/DocxLimits.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::package {
class XmlPart;
}

namespace vormid::engine {

struct RepeatedRows
{
    unsigned firstField = 1; // the anchor number of the category's first field
    unsigned fieldCount = 0;
    std::vector<std::vector<std::string>> rows; // each a value (UTF-8) per field, in order
};

// The part's markup with the template rows of every category of tables written out; nothing
// when the part holds no template row. Throws EngineError when the markup cannot be read or
// the part would grow beyond limits.partSize.
std::optional<std::string> repeatRows(std::string_view xml, const std::string& partName,
                                      const std::vector<RepeatedRows>& tables, const DocxLimits& limits);

// Where an anchor stands as to the rows of tables, for the anchor check: its field, its form
// as written (empty for "<qK>"), and the row that holds it (the nearest w:tr), rows numbered from
// 1 over the document as they are met; 0 outside any table.
struct AnchorPlace
{
    unsigned field = 0;
    std::string form;
    std::size_t row = 0;
};

// Adds the places of every anchor in the part's paragraphs (a text box's fallback copy not
// again), numbering its rows on from rowCount, which it advances.
void addAnchorPlaces(const package::XmlPart& part, std::vector<AnchorPlace>& places, std::size_t& rowCount);
// Whether a part's markup may hold an anchor at all (a quick test before it is parsed).
bool mayHoldAnchors(std::string_view xml);

} // namespace vormid::engine
