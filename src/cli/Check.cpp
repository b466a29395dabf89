// vormid-cli check [NAME]: the client templates (or the one named) whose fields and document
// anchors disagree, one line per problem: the template's name, a tab, the problem.

#include "cli/Command.h"
#include "cli/Output.h"
#include "cli/Workplace.h"
#include "store/TemplateStore.h"
#include "templates/AnchorReport.h"
#include "templates/FieldChecks.h"
#include "templates/PathRules.h"
#include "templates/TemplateFields.h"

#include <QHash>

#include <optional>
#include <stdexcept>

namespace vormid::cli {

namespace {

// The categories of every name in the catalogue, keyed by comparableText, as the filling window
// numbers their fields (over the categories of every template of the name): one pass over it.
QHash<QString, QList<templates::NewCategory>> categoriesByName(store::TemplateStore& store)
{
    QHash<QString, QList<templates::NewCategory>> categories;
    for (const store::TemplateContents& contents : store.list_contents()) {
        QList<templates::NewCategory>& of = categories[store::comparableText(contents.name)];
        for (const store::CategoryFields& category : contents.categories)
            of.append({category.name, category.fields, category.types, category.repeating});
    }
    return categories;
}

// The problems of one client template: its fields against its document's anchors, or why
// its document cannot be read.
QStringList templateProblems(const QString& folder, const QString& name, const QList<templates::NewCategory>& categories)
{
    try {
        const QString document = templates::templateDocumentPath(folder, store::clientKind(), name);
        return templates::checkAnchors(templates::scanDocument(document), categories).problems;
    } catch (const std::runtime_error& e) {
        return {QString::fromStdString(e.what())};
    }
}

class Check final : public Command
{
public:
    Check()
    {
        name = QStringLiteral("check");
        summary = QStringLiteral("сверить поля клиентских шаблонов с якорями их документов");
        description = QStringLiteral(
            "Для клиентского шаблона НАЗВАНИЕ (без него: для каждого клиентского шаблона каталога)\n"
            "сверяет его поля с якорями <qK> его документа в папке шаблонов: k-е поле заполняет\n"
            "якоря <qk> и <qk:форма>, поэтому якоря должны идти от <q1> до <qN> без пропусков. Печатает строку\n"
            "на каждое расхождение: название шаблона, табуляция, что не так (поле без якоря, якорь\n"
            "без поля, пропуск в нумерации, неверный якорь с текстом и местом, в том числе якорь с\n"
            "неизвестной формой, форма, которая не подходит к виду поля, якоря категории «Таблица»\n"
            "не в одной строке таблицы, итог у поля не из таблицы или в её строке, документ, который\n"
            "не открывается). Для шаблона без расхождений ничего не печатает. Код выхода: 0, если\n"
            "всё совпадает, 1, если есть расхождения, 2, если шаблона НАЗВАНИЕ нет в каталоге.");
        arguments = {{QStringLiteral("НАЗВАНИЕ"), Argument::Count::Optional, Argument::Type::Name}};
    }

    int execute(Run& run) const override
    {
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToRead();
        QList<store::TemplateRow> checked;
        QHash<QString, QList<templates::NewCategory>> fields;
        if (run.invocation.arguments.isEmpty()) {
            if (store) {
                checked = store->list_templates(store::TemplateFilter::ofKind(store::clientKind()));
                fields = categoriesByName(*store);
            }
        } else {
            // The template as the store finds a name, shown as it was stored.
            const QString name = run.invocation.arguments.constFirst();
            const QList<qint64> keys = store ? store->template_keys(name) : QList<qint64>();
            const std::optional<store::TemplateRecord> found =
                keys.isEmpty() ? std::nullopt : store->find_template(keys.constFirst());
            if (!found) {
                run.err << QStringLiteral("vormid-cli check: шаблона «%1» нет в каталоге").arg(name) << '\n';
                return 2;
            }
            // A standard template has no fields: nothing to check.
            if (found->kind != store::clientKind())
                return 0;
            checked.append({found->name, found->description, found->key});
            fields.insert(store::comparableText(found->name), templates::fieldsInAnchorOrder(*store, name));
        }
        if (checked.isEmpty())
            return 0;
        const QString folder = run.place.templateFolder();
        bool agree = true;
        for (const store::TemplateRow& row : checked) {
            for (const QString& problem : templateProblems(folder, row.name, fields.value(store::comparableText(row.name)))) {
                run.out << oneLine(row.name) << '\t' << oneLine(problem) << '\n';
                agree = false;
            }
        }
        return agree ? 0 : 1;
    }
};

} // namespace

const Command& checkCommand()
{
    static const Check command;
    return command;
}

} // namespace vormid::cli
