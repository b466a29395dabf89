#include "TemplateStore.h"
// Placeholder until the store lands.
