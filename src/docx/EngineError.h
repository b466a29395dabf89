#pragma once

#include "package/PackageError.h"

namespace vormid::engine {

// Every failure of the engine; the text names the operation, the file and the reason. The
// engine fails as the packages it reads and writes do, so one type serves both and a caller
// catches one.
using EngineError = package::PackageError;

} // namespace vormid::engine
