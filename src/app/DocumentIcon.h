#pragma once

#include <QImage>

namespace vormid::ui {

// Our picture of a word-processor document: a page with a folded corner, lines of text and
// a blue badge. 512 x 512 pixels, transparent around the page.
QImage drawDocumentIcon();

} // namespace vormid::ui
