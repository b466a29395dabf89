// vormid-cli add-standard NAME DESCRIPTION FILE: a document into the standard set; a .doc, .odt or
// .rtf is made into a .docx first.

#include "cli/Command.h"
#include "cli/SourceDocument.h"
#include "cli/Workplace.h"
#include "store/TemplateStore.h"
#include "templates/Messages.h"
#include "templates/NewTemplate.h"
#include "templates/PathRules.h"
#include "templates/TemplateRegistration.h"


namespace vormid::cli {

namespace {

// Puts one document into the catalogue as a template of the standard kind. The name, the folder
// and the source document are dealt with in that order, and registerTemplate comes last, so a
// failure in an earlier step leaves the catalogue as it was.
class AddStandard final : public Command
{
public:
    AddStandard()
    {
        name = QStringLiteral("add-standard");
        summary = QStringLiteral("добавить документ в стандартный набор");
        description = QStringLiteral(
            "Копирует ФАЙЛ в подпапку «Стандартный пакет» папки шаблонов (путь берётся из\n"
            "файла way.txt рабочей папки) под именем «НАЗВАНИЕ.docx» и добавляет в базу\n"
            "шаблонов шаблон вида «стандарт» с этим названием и описанием.\n"
            "Название должно годиться в имя файла и не совпадать (без учёта регистра) с\n"
            "названием уже существующего шаблона; чужой файл с этим именем не перезаписывается.\n"
            "При любой ошибке, даже при внезапной остановке, не остаётся ни записи в базе, ни\n"
            "скопированного файла. Документ .doc, .odt или .rtf сначала преобразуется в .docx\n"
            "с помощью LibreOffice, и в набор попадает преобразованный документ; исходный файл\n"
            "не меняется.");
        // The order here is the order execute reads by index: 0 is the name, 1 the description, 2
        // the file. Adding or moving an argument means changing those indexes too.
        arguments = {{QStringLiteral("НАЗВАНИЕ"), Argument::Count::One, Argument::Type::Name},
                     {QStringLiteral("ОПИСАНИЕ")},
                     {QStringLiteral("ФАЙЛ.docx|.doc|.odt|.rtf"), Argument::Count::One, Argument::Type::Path}};
    }

    int execute(Run& run) const override
    {
        const QStringList& args = run.invocation.arguments;
        templates::NewTemplate added{args.at(0), args.at(1), store::standardKind(), {}, args.at(2)};
        // Called for the check alone, so that a name unfit for a file is turned down before time
        // is spent on converting the source.
        templates::checkedFileName(added.name);

        const QString folder = run.place.templateFolder();

        // The path from document() may be that of a converted file instead of the one typed, so
        // taken is kept in scope until registerTemplate has finished copying.
        const templates::TemplateSource taken = takenSourceDocument(added.sourceDocument, run.out);
        added.sourceDocument = taken.document();

        const QString document = templates::registerTemplate(*run.place.catalogueToChange(), folder, added,
                                                             templates::SourceCopy::Verbatim);
        run.out << QStringLiteral("Шаблон «%1» добавлен в стандартный набор: %2").arg(added.name, document) << '\n';
        return 0;
    }
};

} // namespace

const Command& addStandardCommand()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // and must not delete it.
    static const AddStandard command;
    return command;
}

} // namespace vormid::cli
