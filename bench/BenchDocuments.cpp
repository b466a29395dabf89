/*
 * Builds a reproducible contract-like template. The anchors are first dealt out to random
 * paragraphs, then each paragraph is written as 60 random words followed by its anchors.
 */
#include "BenchDocuments.h"

#include "docx/DocxBuilder.h"
#include "templates/PathRules.h"

#include <random>
#include <string>
#include <vector>

namespace vormid::bench {

namespace {

const char* const kWords[] = {"договор", "сторона", "обязуется", "передать", "товар", "покупатель", "оплатить",
                              "условиях", "стоимость", "рублей", "срок", "поставки", "дней", "акта", "сторон"};

} // namespace

void writeTemplate(const Shape& shape, bool tags, const QString& path)
{
    // No draw depends on tags, so both spellings of a shape get the same words and the same fields
    // in the same paragraphs. Inserting a draw shifts everything after it.
    std::mt19937 random(7);
    std::vector<std::vector<int>> anchorsAt(std::size_t(shape.paragraphs));
    for (int k = 1; k <= shape.anchors; ++k) {
        for (int n = 0; n < shape.occurrences; ++n)
            anchorsAt[random() % anchorsAt.size()].push_back(k);
    }
    engine::DocxBuilder builder;
    for (const std::vector<int>& anchors : anchorsAt) {
        std::string text;
        for (int w = 0; w < 60; ++w)
            text += std::string(kWords[random() % std::size(kWords)]) + ' ';
        for (const int k : anchors)
            text += (tags ? "{f" : "<q") + std::to_string(k) + (tags ? "} " : "> ");
        builder.paragraph(text);
    }
    builder.header(tags ? "Договор № {f1}" : "Договор № <q1>");
    builder.save(templates::toFsPath(path));
}

} // namespace vormid::bench
