#include "TForm1.h"
// Placeholder until the main window lands.
