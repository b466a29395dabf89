// vormid-cli remove NAME: the one template of that name goes, its document to the trash.

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "store/TemplateStore.h"
#include "templates/Messages.h"
#include "templates/TemplateEditing.h"

namespace vormid::cli {

namespace {

// Deletes one template chosen by name. The name is resolved to keys, and deletion goes ahead only
// when it is unambiguous; deleteTemplate then gets the key, not the name. The same store serves
// the lookup and the deletion, so the key is used in the catalogue it came from. The output names
// the template and, if there is one, the place its document went to.
class Remove final : public Command
{
public:
    Remove()
    {
        name = QStringLiteral("remove");
        summary = QStringLiteral("удалить шаблон; его документ перемещается в корзину");
        description = QStringLiteral(
            "Удаляет из базы Vormid_DB.mdb рабочей папки шаблон с этим НАЗВАНИЕМ (регистр букв не\n"
            "учитывается) вместе с его категориями и полями, а его документ в папке шаблонов\n"
            "перемещает в корзину. Документы, уже сформированные по шаблону, не затрагиваются.\n"
            "Всё или ничего: при ошибке ни база, ни файлы не меняются. Если шаблона нет или с этим\n"
            "названием их несколько, ничего не меняет и завершается с кодом 1 (нужный из нескольких\n"
            "удаляется в окне программы vormid).");
        arguments = {{QStringLiteral("НАЗВАНИЕ"), Argument::Count::One, Argument::Type::Name}};
    }

    int execute(Run& run) const override
    {
        const QString name = run.invocation.arguments.at(0);
        // A catalogue that is not there has no template to remove: it is not made for that.
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToRead();
        const QList<qint64> keys = keysOf(store.get(), name);
        // A name need not be unique in the catalogue. With two or more keys the command cannot
        // know which is meant, so it refuses before changing anything and gives the number found.
        if (keys.size() > 1)
            templates::refuse(QStringLiteral("Шаблонов с названием «%1» несколько (%2), и неясно, какой удалить: "
                                             "удалите нужный в окне программы vormid (кнопка «Редактировать»)")
                                  .arg(name)
                                  .arg(keys.size()));
        // Needs a store and at least one key. Only the case of several keys is tested above, so a
        // null store or an unknown name must already have been refused by keysOf.
        const QString trashed = templates::deleteTemplate(*store, run.place.templateFolderSetting(), keys.constFirst());
        run.out << QStringLiteral("Шаблон «%1» удалён.").arg(name) << '\n';
        // An empty path means there is no trashed document to report, so the line is left out.
        if (!trashed.isEmpty())
            run.out << QStringLiteral("Его документ в корзине: %1").arg(trashed) << '\n';
        return 0;
    }
};

} // namespace

const Command& removeCommand()
{
    static const Remove command;
    return command;
}

} // namespace vormid::cli
