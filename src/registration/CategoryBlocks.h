#pragma once

// The places and the small building steps of the registration window's category blocks,
// shared by the category editor and editing a stored template (not a header for others).

#include "app/Controls.h"
#include "app/Widgets.h"

#include <QLabel>
#include <QLineEdit>

namespace vormid::registration {

inline constexpr int kBlockX = 10;
inline constexpr int kBlockWidth = 601;
inline constexpr int kEmptyBlockHeight = 80;
inline constexpr int kNamingBlockHeight = 100;
inline constexpr int kRowHeight = 30;
inline constexpr int kBlockGap = 10;
inline constexpr int kFirstRowY = 60;
inline constexpr int kCategoryRowY = 30;
// The "×" that removes a category or a field of a stored template lies right of its row,
// clear of every control the editor places.
inline constexpr int kRemoveX = 460;
inline constexpr int kRemoveSize = 22;
// "Таблица", which makes the category repeating, right of the category's name and of its "×",
// in the block's free space up to its edge.
inline constexpr int kTableBoxX = 490;
inline constexpr int kTableBoxGap = 8; // what a category's name keeps clear of it

// The block of a button of the editor: its parent panel.
inline ui::Panel* blockOf(QWidget* sender)
{
    auto* block = sender ? qobject_cast<ui::Panel*>(sender->parentWidget()) : nullptr;
    Q_ASSERT(block); // every button of the editor lies on its block
    return block;
}

// The controls of a block are made while it is shown: each is shown as it is made, tagged.
template <class Control>
Control* shownWithTag(Control* control, int tag)
{
    ui::setTag(control, tag);
    control->show();
    return control;
}

inline QLabel* addLabel(QWidget* block, const char* name, const QString& text, const QPoint& at, int tag = 0)
{
    return shownWithTag(ui::makeLabel(block, name, text, at), tag);
}

inline QLineEdit* addEdit(QWidget* block, const char* name, const QPoint& at, int width, int tag = 0)
{
    return shownWithTag(ui::makeEdit(block, name, QRect(at, QSize(width, 0))), tag);
}

inline void setBlockHeight(QWidget* block, int height)
{
    block->resize(block->width(), height);
}

} // namespace vormid::registration
