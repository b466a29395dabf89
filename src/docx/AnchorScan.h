#pragma once

// What a document holds for its fields: the anchors "<qK>" and where they stand, and the text
// that looks like an anchor a user meant but that will never be filled ("<q 3>", "<q03>",
// "q3>"...). Read in one walk over the text of every part where Word shows it, the text that
// filling reads: body and tables, headers, footers, footnotes, endnotes and text boxes (a
// text box's fallback copy is not counted again), an anchor split over runs included.

#include "docx/RowRepetition.h"
#include "forms/ValueForm.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vormid::package {
class XmlPart;
}

namespace vormid::engine {

class ParsedTemplate;

// Where text stands, as the user knows the document.
enum class Story { Body, Header, Footer, Footnote, Endnote, TextBox };

// "основной текст", "верхний колонтитул", "нижний колонтитул", "сноска", "концевая сноска",
// "надпись".
const char* storyName(Story story);

class AnchorScan
{
public:
    struct Broken
    {
        std::string text; // as written, UTF-8
        Story story;
        std::size_t count; // its occurrences in that story
        // Why, when it has an anchor's shape: forms::kUnknownForm for a form that names none.
        std::string reason = {};
    };
    // Distinct broken spellings kept; the occurrences of any further ones are only counted.
    static constexpr std::size_t kBrokenKept = 1000;

    // Reads every part of an open document where Word shows text. Throws EngineError.
    static AnchorScan of(const ParsedTemplate& document);
    // Opens the document and reads it; throws EngineError as opening does.
    static AnchorScan of(const std::filesystem::path& path);

    // Reads one part: the body, a header, a footer, the footnotes or the endnotes.
    void addPart(const package::XmlPart& part);
    // Reads the text of one paragraph as written (ParagraphText::written: the characters
    // in order, ParagraphText::kBreak where a tab, a break or an object interrupts them).
    //
    // The rule. Let the text be read with 'Q' as 'q', fullwidth forms (＜ｑ３＞) as their
    // ASCII letters, the angle brackets that look like '<' and '>' (‹ › 〈 〉 ⟨ ⟩ ﹤ ﹥) as
    // those, and the space characters (no-break, thin, ideographic...) as a space. A candidate
    // is, at its longest: an optional '<', spaces, 'q', spaces, decimal digits, spaces, an
    // optional '>'.
    // - It is an anchor when it is "<q" + digits + ">" exactly as written, with no space, no
    //   look-alike character, no leading zero and a number from 1 to 4294967295: filling
    //   replaces it.
    // - Otherwise it is broken when it has both brackets ("<q 3>", "< q3>", "<Q3 >", "<q03>",
    //   "<q0>", "＜q3＞"); or it has the '<' only and no letter or digit follows its digits
    //   ("<q3", "<q3 ", "<q3,"); or it has the '>' only, nothing between 'q', the digits
    //   and the '>', no letter or digit before the 'q' and no letter, digit or '=' after the
    //   '>' ("q3>" but not "q3>0", "faq3>" or "q3>=").
    // - With a '<' and a colon right after its digits, the candidate goes on over the form, up
    //   to a '>' or to where the form ends (a '<', a break). "<q" + digits + ":" + form + ">" as
    //   written before the colon, as above, is an anchor when the form names one
    //   (forms::parseForm, "<q3:сумма прописью>"), and broken with the reason
    //   forms::kUnknownForm when it names none ("<q3:прописю>", "<q3:>"). Otherwise it is
    //   broken ("<q 3:дата>", "<q3:дата").
    // - Anything else is ordinary text ("a < b", "<q>", "<quote>", "q3 > 0").
    // An anchor inside a longer candidate is filled and never broken: "<<q3>" and "<q3>>"
    // hold the anchor <q3>.
    void addText(std::u32string_view text, Story story);

    // Anchor number K -> occurrences of "<qK>" and "<qK:форма>" in each story where it stands.
    const std::map<unsigned, std::map<Story, std::size_t>>& anchors() const { return m_anchors; }
    // Anchor number K -> the forms its anchors name, each as written once (Form::text()), in
    // the order first met.
    const std::map<unsigned, std::vector<forms::Form>>& forms() const { return m_forms; }
    // Anchor number K -> all its occurrences (what the engine's anchors() gives).
    std::map<unsigned, std::size_t> counts() const;
    // Broken spellings, each spelling of a story once, in the order they are first met.
    const std::vector<Broken>& broken() const { return m_broken; }
    // Occurrences of broken spellings beyond kBrokenKept distinct ones.
    std::size_t brokenNotKept() const { return m_brokenNotKept; }
    // Every anchor with the row of a table that holds it (docx/RowRepetition.h), in the order met.
    const std::vector<AnchorPlace>& places() const { return m_places; }

private:
    void addBroken(std::u32string_view text, Story story, std::string_view reason = {});

    std::map<unsigned, std::map<Story, std::size_t>> m_anchors;
    std::map<unsigned, std::vector<forms::Form>> m_forms;
    std::vector<Broken> m_broken;
    std::map<std::pair<std::string, Story>, std::size_t> m_brokenIndex;
    std::size_t m_brokenNotKept = 0;
    std::vector<AnchorPlace> m_places;
    std::size_t m_rowCount = 0;
};

} // namespace vormid::engine
