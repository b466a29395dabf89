#include "WordApplication.h"
// Placeholder until the engine lands.
