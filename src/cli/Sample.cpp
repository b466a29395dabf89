// vormid-cli sample [FOLDER]: a sample workspace (templates/SampleWorkspace.h) whose template
// and document folders go into FOLDER, by default the working folder.

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "store/StoreLocation.h"
#include "store/StoreNames.h"
#include "templates/Messages.h"
#include "templates/SampleWorkspace.h"

#include <QDir>

namespace vormid::cli {

namespace {

// Sets up a sample workspace in two places: the working folder, which holds the settings and the
// database, and the folder that receives the templates and documents. execute rules out a server
// catalogue, prepares the working folder, leaves the creation to createSampleWorkspace and prints
// what that returns. Nothing is printed until the creation has returned, so the listing describes
// finished work.
class Sample final : public Command
{
public:
    Sample()
    {
        name = QStringLiteral("sample");
        summary = QStringLiteral("создать пример рабочей папки: шаблоны, папку документов и базу");
        description = QStringLiteral(
            "Создаёт в ПАПКЕ (по умолчанию в рабочей папке) папку шаблонов templates/ (со стандартным\n"
            "пакетом) и папку документов documents/, а в рабочей папке файлы настроек way.txt и\n"
            "way_doc.txt и базу Vormid_DB.mdb с двумя стандартными и двумя клиентскими шаблонами (в уже\n"
            "созданную пустую базу шаблоны добавляются). Документ шаблона, который уже есть, не\n"
            "перезаписывается. Если в базе рабочей папки уже есть шаблоны, в её файлах настроек\n"
            "выбраны другие папки или база шаблонов на сервере (db.txt, --database), ничего не меняет\n"
            "и завершается с кодом 1.");
        arguments = {{QStringLiteral("ПАПКА"), Argument::Count::Optional, Argument::Type::Path}};
    }

    int execute(Run& run) const override
    {
        // Comes before preparedFolder, so that a refusal can truthfully say nothing was created.
        // The location is only looked up here; no store is opened.
        if (const store::StoreLocation chosen = run.place.catalogueLocation(); chosen.isServer())
            templates::refuse(QStringLiteral("База шаблонов «%1» — на сервере, а пример создаётся только в файле %2 "
                                             "рабочей папки; ничего не создано")
                                  .arg(store::shownConnection(chosen.text()), store::defaultDatabaseName()));
        const QString workingFolder = run.place.preparedFolder();
        // The working folder is passed in either case, and the argument changes only the second
        // folder. With "demo" the templates and documents go there; without an argument value()
        // falls back to the working folder and both are the same.
        const templates::SampleWorkspace made =
            templates::createSampleWorkspace(workingFolder, run.invocation.arguments.value(0, workingFolder));
        // New and kept documents are listed apart, so a user running this over existing files sees
        // which of them were left alone.
        for (const QString& path : made.createdTemplates)
            run.out << "Шаблон: " << QDir::toNativeSeparators(path) << '\n';
        for (const QString& path : made.keptTemplates)
            run.out << "Шаблон уже был, оставлен как есть: " << QDir::toNativeSeparators(path) << '\n';
        run.out << "Папка шаблонов: " << QDir::toNativeSeparators(made.templateFolder) << '\n'
                << "Папка документов: " << QDir::toNativeSeparators(made.documentFolder) << '\n'
                << "База: " << QDir::toNativeSeparators(made.database) << '\n';
        return 0;
    }
};

} // namespace

const Command& sampleCommand()
{
    static const Sample command;
    return command;
}

} // namespace vormid::cli
