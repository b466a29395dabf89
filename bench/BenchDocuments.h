#pragma once

// The templates the batch and PDF benchmarks fill: generated with DocxBuilder as Word stores
// edited text, with anchors "<qK>" (or docxtemplater's tags "{fK}") in the same places.

#include <QString>

namespace vormid::bench {

struct Shape
{
    const char* name;
    int paragraphs;
    int anchors;
    int occurrences; // of each anchor in the body
};

// 24 paragraphs of about 60 words, 20 anchors once each; anchor 1 also in the header.
inline constexpr Shape kPage{"page", 24, 20, 1};
// 3,000 such paragraphs, 50 anchors three times each.
inline constexpr Shape kLarge{"3000-paragraphs", 3000, 50, 3};

// Writes the template of shape to path, with docxtemplater's tags when tags is set.
void writeTemplate(const Shape& shape, bool tags, const QString& path);

} // namespace vormid::bench
