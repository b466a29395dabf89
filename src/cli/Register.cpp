// vormid-cli register NAME DESCRIPTION FILE CATEGORY...: a client template registered without
// the window, its categories and fields written "Название: поле, поле:Вид", a repeating one
// "Название*: …".

#include "cli/Command.h"
#include "cli/SourceDocument.h"
#include "cli/Workplace.h"
#include "forms/FieldKind.h"
#include "store/TemplateStore.h"
#include "templates/AnchorReport.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/NewTemplate.h"
#include "templates/TemplateFields.h"
#include "templates/TemplateRegistration.h"


namespace vormid::cli {

namespace {

// Registers a client template from command-line arguments. categoryOf parses each category
// argument into a NewCategory, and kindList supplies the kind names for both its error message and
// the help text. execute checks the texts, parses the categories, takes in the source document and
// compares its anchors with the fields, and only then asks for the catalogue to change. Each
// refusal throws, so a bad argument ends the command before registerTemplate is reached.
QString kindList()
{
    QStringList names;
    for (const forms::FieldKind kind : forms::fieldKinds())
        names << QString::fromUtf8(forms::kindName(kind));
    return names.join(QStringLiteral(", "));
}

// One CATEGORY argument: "Товары*: Наименование, Количество:Число, Цена:Сумма". Throws the
// message for the user, naming the argument, when it is not one.
templates::NewCategory categoryOf(const QString& argument)
{
    // Puts the argument in front of the reason, so the user can tell which of several categories
    // is meant. It does not return, and the code below relies on that, for instance when it
    // dereferences the kind it looked up.
    const auto refuse = [&argument](const QString& why) {
        templates::refuse(QStringLiteral("Категория «%1»: %2").arg(argument, why));
    };
    // The first colon ends the category name; later ones belong to the fields. "Товары*:
    // Цена:Сумма" splits into "Товары*" and " Цена:Сумма".
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    if (colon < 0)
        refuse(QStringLiteral("нет двоеточия после названия; пишется «Название: поле, поле:Вид, …»"));
    templates::NewCategory category;
    category.name = argument.left(colon).trimmed();
    // The star is a mark and not part of the name. The second trim handles a space before it:
    // "Товары *" becomes "Товары". A lone "*" leaves an empty name, which the next check refuses.
    if (category.name.endsWith(QLatin1Char('*'))) {
        category.repeating = true;
        category.name.chop(1);
        category.name = category.name.trimmed();
    }
    if (category.name.isEmpty())
        refuse(QStringLiteral("нет названия категории"));
    const QString fields = argument.mid(colon + 1);
    // Tested apart because splitting an empty text still yields one empty piece, which would be
    // reported as an empty field name and not as a category without fields.
    if (fields.trimmed().isEmpty())
        refuse(QStringLiteral("нет ни одного поля"));
    // Commas always separate, so a field name cannot contain one. A doubled or trailing comma
    // gives an empty piece and is refused below.
    for (const QString& written : fields.split(QLatin1Char(','))) {
        QString field = written.trimmed();
        QString kind = QString::fromUtf8(forms::kindName(forms::FieldKind::Text));
        // The last colon is used, so a name may hold a colon if a kind follows: "Срок: дни:Число"
        // gives the field "Срок: дни" of kind "Число". Without the kind, "дни" itself would be
        // looked up as one and refused.
        if (const qsizetype at = field.lastIndexOf(QLatin1Char(':')); at >= 0) {
            const QString kindText = field.mid(at + 1).trimmed();
            const std::optional<forms::FieldKind> named = forms::kindNamed(kindText.toStdString());
            if (!named)
                refuse(QStringLiteral("неизвестный вид поля «%1»; виды: %2").arg(kindText, kindList()));
            // Takes the kind's own name from the lookup and not the text as typed, so what is
            // stored has one spelling per kind.
            kind = QString::fromUtf8(forms::kindName(*named));
            field = field.left(at).trimmed();
        }
        if (field.isEmpty())
            refuse(QStringLiteral("пустое название поля"));
        // The two lists run in parallel: the type at an index belongs to the field at the same
        // index, so they must grow together.
        category.fields << field;
        category.types << kind;
    }
    return category;
}

class Register final : public Command
{
public:
    Register()
    {
        name = QStringLiteral("register");
        summary = QStringLiteral("зарегистрировать клиентский шаблон с категориями и полями");
        description = QString::fromUtf8(
            "Регистрирует клиентский шаблон НАЗВАНИЕ с ОПИСАНИЕМ, как окно «Внесение шаблона»:\n"
            "документ ФАЙЛ (.docx, или .doc, .odt, .rtf — он сначала преобразуется в .docx)\n"
            "сохраняется в папку шаблонов из файла way.txt под именем «НАЗВАНИЕ.docx», а в базу\n"
            "шаблонов записываются категории и их поля. Каждая КАТЕГОРИЯ — отдельный аргумент вида\n"
            "«Название: поле, поле:Вид, …»: поля через запятую, после двоеточия у поля — его вид,\n"
            "как в окне (без вида — Текст):\n"
            "  %1.\n"
            "«Название*: …» — категория-таблица: её поля — столбцы таблицы в документе, а строк\n"
            "при заполнении вводится сколько нужно. Поля нумеруются по порядку через все\n"
            "категории: k-е поле заполняет якорь <qk>.\n"
            "Всё проверяется до записи: название (годится в имя файла, такого шаблона ещё нет),\n"
            "описание, категории и поля, документ; при любой ошибке не записывается ничего.\n"
            "После регистрации печатает, что нашла сверка полей с якорями документа (как строка\n"
            "над названием в окне): каждое расхождение — отдельной строкой в поток ошибок; шаблон\n"
            "при этом всё равно зарегистрирован.\n"
            "Пример: vormid-cli register \"Счёт\" \"Счёт на оплату\" счёт.docx \\\n"
            "  \"Покупатель: Название, ИНН:ИНН\" \"Товары*: Наименование, Количество:Число, Цена:Сумма\"")
                          .arg(kindList());
        arguments = {{QStringLiteral("НАЗВАНИЕ"), Argument::Count::One, Argument::Type::Name},
                     {QStringLiteral("ОПИСАНИЕ")},
                     {QStringLiteral("ФАЙЛ.docx|.doc|.odt|.rtf"), Argument::Count::One, Argument::Type::Path},
                     {QStringLiteral("КАТЕГОРИЯ"), Argument::Count::Any}};
    }

    int execute(Run& run) const override
    {
        const QStringList& args = run.invocation.arguments;
        // The first three arguments are declared as required, so at() relies on them being
        // present; the categories start empty and are filled below.
        templates::NewTemplate added{args.at(0), args.at(1), store::clientKind(), {}, args.at(2)};
        // The window's checks, in its order: the name and description, the categories, the
        // document; then registering checks the name, the folder and the document again.
        if (added.name.isEmpty() || added.description.isEmpty())
            templates::refuse(QStringLiteral("Введите основную информацию о шаблоне: название и описание не могут быть "
                                             "пустыми"));
        // Called for its check alone; nothing it returns is used here.
        templates::checkedFileName(added.name);
        // The category argument is declared with Count::Any, which allows none, so the need for at
        // least one is enforced here. Three arguments mean no category.
        if (args.size() < 4)
            templates::refuse(QStringLiteral("Нет ни одной категории: каждая — отдельный аргумент «Название: поле, "
                                             "поле:Вид, …»"));
        for (qsizetype i = 3; i < args.size(); ++i)
            added.categories << categoryOf(args.at(i));

        const QString folder = run.place.templateFolder();
        // Has to stay alive until registration is done: for a converted document, the path from
        // document() is valid only as long as this object.
        const templates::TemplateSource taken = takenSourceDocument(added.sourceDocument, run.out);
        added.sourceDocument = taken.document();
        // Scanned before anything is registered, so a failure to read the document stops the
        // command in time. Mismatches are different: they are kept in the report and do not
        // prevent registration.
        const templates::AnchorReport report =
            templates::checkAnchors(templates::scanDocument(added.sourceDocument), added.categories);

        // The catalogue is requested only now, after the checks above. The store is a temporary
        // that lives until the end of this statement, which covers the whole registration.
        const QString document = templates::registerTemplate(*run.place.catalogueToChange(), folder, added,
                                                             templates::SourceCopy::Saved);
        run.out << QStringLiteral("Шаблон «%1» зарегистрирован: %2").arg(added.name, document) << '\n';
        run.out << report.document << '\n';
        // Problems go to the error stream, one a line, but the exit code stays 0 because the
        // template has been registered.
        for (const QString& problem : report.problems)
            run.err << problem << '\n';
        return 0;
    }
};

} // namespace

const Command& registerCommand()
{
    static const Register command;
    return command;
}

} // namespace vormid::cli
