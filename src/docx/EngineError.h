#pragma once

#include <stdexcept>

namespace vormid::engine {

// Every failure of the engine; the text names the operation, the file and the reason.
class EngineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace vormid::engine
