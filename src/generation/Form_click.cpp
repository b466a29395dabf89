#include "app/TForm1.h"

namespace vormid {

// "Формировать" on a catalogue entry; the body comes with the filling window.
void TForm1::Form_click(QWidget* /*button*/)
{
}

} // namespace vormid
