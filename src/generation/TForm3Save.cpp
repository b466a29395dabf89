// The filling window's save buttons: the checks of its edits, then the document produced from
// the template with the values of the field edits (templates/DocumentProduction.h).

#include "generation/TForm3.h"

#include "app/Ui.h"
#include "templates/Catalogue.h"
#include "templates/DocumentProduction.h"

#include <QLabel>
#include <QLineEdit>

namespace vormid {

void TForm3::Button1Click()
{
    save(AfterSave::Open);
}

void TForm3::Button3Click()
{
    save(AfterSave::Quit);
}

void TForm3::Button2Click()
{
    ui::showMessage(QStringLiteral("В данной версии функция неактивна"));
}

void TForm3::save(AfterSave after)
{
    const QString documentName = Ed_naz->text();
    if (documentName.isEmpty()) {
        ui::showMessage(QStringLiteral("Введите название шаблона"));
        return;
    }
    const QList<QLineEdit*> edits = fieldEdits();
    QStringList values;
    for (const QLineEdit* edit : edits) {
        if (edit->text().isEmpty()) {
            ui::showMessage(QStringLiteral("Вы не заполнили все поля"));
            return;
        }
        values.append(edit->text());
    }

    // The k-th edit, in block order and within a block in edit order, fills anchor k.
    const QString saved = templates::produceDocument(m_catalogue.templateFolder(), m_catalogue.documentFolder(),
                                                     L_name->text(), documentName, values);

    // Only now that the document exists may what the user typed go.
    for (QLineEdit* edit : edits)
        edit->clear();
    Ed_naz->clear();

    if (after == AfterSave::Open)
        ui::openDocument(saved);
}

} // namespace vormid
