#include "app/TForm1.h"

#include "app/Ui.h"
#include "registration/TForm2.h"
#include "templates/Messages.h"

namespace vormid {

// "Добавить" in the catalogue header: the registration window, then the client set, which
// holds a template just registered whatever the catalogue showed before.
void TForm1::B_addClick()
{
    if (templateFolder().isEmpty()) {
        ui::showMessage(templates::noTemplateFolderMessage());
        return;
    }
    if (m_form2)
        m_form2->exec();
    nill_el();
    B_clientClick();
}

} // namespace vormid
