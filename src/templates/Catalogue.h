#pragma once

// What the windows work on: the catalogue's store and its two folders. The folders are read
// at the moment of use, as they stand then (the main window's settings page holds them), and
// handed to the operations of this layer.

#include <QString>

namespace vormid::store {
class TemplateStore;
}

namespace vormid::templates {

class Catalogue
{
public:
    virtual store::TemplateStore& store() = 0;
    // Empty when none is chosen.
    virtual QString templateFolder() const = 0;
    virtual QString documentFolder() const = 0;

protected:
    ~Catalogue() = default;
};

} // namespace vormid::templates
