// Renaming a template from its catalogue entry, and the entry's disabled edit function.

#include "app/TForm1.h"

#include "TemplateRename.h"
#include "app/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>

namespace vormid {

void TForm1::izm_click(QWidget* button)
{
    nill_naz();
    QWidget* entry = button->parentWidget();
    for (QObject* child : entry->children()) {
        if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            // The edit opens empty: the current name is not copied into it.
            edit->clear();
            edit->show();
            edit->setFocus(Qt::OtherFocusReason);
        }
    }
}

void TForm1::red_click()
{
    ui::showMessage(QStringLiteral("В данной версии эта функция неактивна"));
}

void TForm1::ed_izmexit(QLineEdit* edit)
{
    if (m_reportingRename)
        return; // the message about a refused name has the focus; the edit stays open
    edit->clear();
    edit->hide();
}

void TForm1::ed_izm_down(QLineEdit* edit, int key)
{
    QWidget* entry = edit->parentWidget();
    QLabel* nameLabel = nullptr;
    for (QObject* child : entry->children()) {
        if (auto* label = qobject_cast<QLabel*>(child); label && ui::tagOf(label) == 1001) {
            nameLabel = label;
            break;
        }
    }
    if (key != 13 || !nameLabel)
        return;

    const QString newName = edit->text();
    try {
        catalogue::renameTemplate(*m_store, templateFolder(), nameLabel->text(), newName);
    } catch (const std::exception& error) {
        reportRenameFailure(edit, QString::fromUtf8(error.what()));
        return;
    }
    nameLabel->setText(newName);
    edit->hide();
    edit->clear();
}

void TForm1::reportRenameFailure(QLineEdit* edit, const QString& text)
{
    // The edit stays open with what was typed, so the user can correct it.
    QPointer<QLineEdit> guard(edit);
    {
        QScopedValueRollback<bool> reporting(m_reportingRename, true);
        ui::showMessage(text);
    }
    if (guard && guard->isVisible())
        guard->setFocus(Qt::OtherFocusReason);
}

} // namespace vormid
