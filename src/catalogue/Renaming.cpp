// Renaming a template from its catalogue entry: "Изменить", and the rename edit's keys and
// focus.

#include "app/TForm1.h"

#include "app/Ui.h"
#include "catalogue/CatalogueList.h"

namespace vormid {

void TForm1::izm_click(QWidget* button)
{
    m_list->openRenameEdit(button);
}

void TForm1::ed_izmexit(QLineEdit* edit)
{
    m_list->renameEditLeft(edit);
}

void TForm1::ed_izm_down(QLineEdit* edit, Qt::Key key)
{
    if (key == Qt::Key_Return)
        m_list->renameTyped(edit);
}

} // namespace vormid
