#include "app/TForm1.h"

namespace vormid {

// "Добавить" in the catalogue header; the body comes with the registration window.
void TForm1::B_addClick()
{
}

} // namespace vormid
