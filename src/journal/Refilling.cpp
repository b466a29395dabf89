// "Заполнить снова" on the register's page: the filling window of a recorded document's
// template, its fields given the recorded values as the template's fields are now.

#include "app/TForm1.h"

#include "app/Ui.h"
#include "generation/TForm3.h"
#include "store/TemplateStore.h"
#include "templates/DocumentJournal.h"

namespace vormid {

void TForm1::refillFromJournal(const store::JournalEntry& entry)
{
    // The template of the row's key, under its name of now; else one of the name the row
    // gives (registered anew after the old one was removed).
    QString name;
    if (const std::optional<store::TemplateRecord> record = m_store->find_template(entry.templateKey))
        name = record->name;
    else if (const QList<qint64> keys = m_store->template_keys(entry.templateName); !keys.isEmpty())
        name = m_store->find_template(keys.first()).value_or(store::TemplateRecord{}).name;
    if (name.isEmpty()) {
        ui::showMessage(QStringLiteral("Шаблона «%1» больше нет в каталоге: заполнить документ снова не по чему")
                            .arg(entry.templateName));
        return;
    }
    if (m_store->get_template_kind(name) != store::clientKind()) {
        ui::showMessage(QStringLiteral("«%1» — не клиентский шаблон: в нём нет полей для заполнения").arg(name));
        return;
    }
    if (!m_form3)
        return;
    const templates::RefilledValues refilled =
        templates::refillValues(entry.fields, templates::templateFields(*m_store, name).fields);
    m_form3->prepareRefill(refilled.values, templates::unmatchedLine(refilled.unmatched));
    m_form3->setDoc(name);
    m_form3->setTemplateName(name);
    m_form3->exec();
}

} // namespace vormid
