// Renaming a template from its catalogue entry, and the entry's disabled edit function.

#include "app/TForm1.h"

#include "app/Ui.h"
#include "catalogue/CatalogueList.h"

namespace vormid {

void TForm1::izm_click(QWidget* button)
{
    m_list->openRenameEdit(button);
}

void TForm1::red_click()
{
    ui::showMessage(QStringLiteral("В данной версии эта функция неактивна"));
}

void TForm1::ed_izmexit(QLineEdit* edit)
{
    m_list->renameEditLeft(edit);
}

void TForm1::ed_izm_down(QLineEdit* edit, int key)
{
    if (key == 13)
        m_list->renameTyped(edit);
}

} // namespace vormid
