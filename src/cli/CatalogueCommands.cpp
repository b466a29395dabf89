/*
 * Defines the commands that work on the template catalogue: creating, listing, adding to and
 * copying it, and making a sample workspace. catalogueCommands() ties each name and help text to a
 * function above it, wrapped so that the working folder is entered before the function runs. The
 * functions rely on that order, since they take the current folder as the working folder when they
 * look for the catalogue and the settings. Each returns 0 when it reaches its end; refusals are
 * thrown, so callers have to catch them.
 */
#include "cli/CatalogueCommands.h"

#include "store/TemplateStore.h"
#include "templates/CatalogueSetting.h"
#include "templates/Messages.h"
#include "templates/NewTemplate.h"
#include "templates/PathRules.h"
#include "templates/SampleWorkspace.h"
#include "templates/Settings.h"
#include "templates/TemplateRegistration.h"
#include "templates/WorkingFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace vormid::cli {

namespace {

using Count = Argument::Count;
using Run = std::function<int(const Invocation&, QTextStream&, QTextStream&)>;

// The command, run in the working folder.
Run inWorkingFolder(Run run)
{
    // The function is moved into the returned lambda, which outlives this call. The folder is
    // entered when the command runs, not when the list of commands is built, so building the list
    // has no effect on the process.
    return [run = std::move(run)](const Invocation& invocation, QTextStream& out, QTextStream& err) {
        templates::enterWorkingFolder(invocation.workdir);
        return run(invocation, out, err);
    };
}

// The catalogue the command works on: --database when given, else the one db.txt names.
store::StoreLocation catalogue(const Invocation& invocation)
{
    // The current folder is the working folder here only because inWorkingFolder() has entered it;
    // calling this outside such a run would look in the wrong place.
    const QString workingFolder = QDir::currentPath();
    return invocation.database ? templates::catalogueLocation(*invocation.database, workingFolder)
                               : templates::chosenCatalogue(workingFolder);
}

// vormid-cli init: creates the catalogue's tables, empty, when it has none.
int init(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    store::TemplateStore store(catalogue(invocation));
    // A server catalogue has no file whose presence could be tested, so the message says that it
    // is ready, not whether it was there before.
    if (store.location().isServer()) {
        store.open();
        out << QStringLiteral("База шаблонов «%1» готова.").arg(store.location().displayName()) << '\n';
        return 0;
    }
    // Must be asked before open(), which creates a missing file: afterwards the answer would be
    // yes in both cases and the message would never say that the base was created.
    const bool existed = QFileInfo::exists(store.databasePath());
    store.open();
    out << (existed ? QStringLiteral("База данных «%1» уже есть.") : QStringLiteral("База данных «%1» создана."))
                           .arg(store.databasePath())
        << '\n';
    return 0;
}

// One template, one line, two columns: line breaks and tabs inside become spaces.
QString oneLine(QString text)
{
    // The pair CR LF stands first in the pattern so that it becomes one space: "a\r\nb" gives "a
    // b". With the single characters alone it would give two. The expression is static, so it is
    // built once and not for each row.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n\t]"));
    return text.replace(breaks, QStringLiteral(" "));
}

// vormid-cli list [--kind KIND | --search TEXT]: the templates, one a line, in store order.
int list(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    // Without options the filter stays at all templates. The two options are not combined: if both
    // came in, a non-empty --search would replace the filter set by --kind.
    store::TemplateFilter filter = store::TemplateFilter::all();
    if (invocation.options.contains(QStringLiteral("--kind")))
        filter = store::TemplateFilter::ofKind(invocation.options.value(QStringLiteral("--kind")));
    // As the catalogue's search: an empty text lists everything.
    if (const QString text = invocation.options.value(QStringLiteral("--search")); !text.isEmpty())
        filter = store::TemplateFilter::nameContains(text);
    store::TemplateStore store(catalogue(invocation));
    // The name is cleaned like the description, because a tab inside it would shift the columns
    // for a reader that splits the line at the tab.
    for (const store::TemplateRow& row : store.list_templates(filter))
        out << oneLine(row.name) << '\t' << oneLine(row.description) << '\n';
    return 0;
}

// vormid-cli add-standard NAME DESCRIPTION FILE.docx: puts a document into the standard set.
int addStandard(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const templates::NewTemplate added{invocation.arguments.at(0), invocation.arguments.at(1),
                                       store::standardKind(), {}, invocation.arguments.at(2)};
    // Called for its check alone, the result being dropped: an unusable name ends the command
    // before settings or files are read.
    templates::checkedFileName(added.name);

    const QString settingFile = templates::templateFolderSettingFile();
    // The name of the setting file is kept because both refusals below quote it, telling the user
    // where the folder comes from.
    const QString folder = templates::readSettingLineReporting(settingFile);
    if (folder.isEmpty())
        templates::refuse(QStringLiteral("Папка шаблонов не выбрана: выберите её в программе vormid (раздел "
                                         "«Настройки») или запишите её путь в файл %1 рабочей папки")
                              .arg(settingFile));
    // Also refuses a path that exists but is a file.
    if (!QFileInfo(folder).isDir())
        templates::refuse(QStringLiteral("Папка шаблонов «%1» (из файла %2) не найдена").arg(folder, settingFile));

    // The three tests go from general to particular, so that a missing path, a folder and an
    // unreadable file each get their own message.
    const QFileInfo source(added.sourceDocument);
    if (!source.exists())
        templates::refuse(QStringLiteral("Файл «%1» не найден").arg(added.sourceDocument));
    if (!source.isFile())
        templates::refuse(QStringLiteral("«%1» не является обычным файлом").arg(added.sourceDocument));
    if (!source.isReadable())
        templates::refuse(QStringLiteral("Нет доступа на чтение файла «%1»").arg(added.sourceDocument));

    // Comes after the checks of the folder and the source, so a mistyped path is refused before
    // the catalogue is touched.
    store::TemplateStore store(catalogue(invocation));
    // Adds the row and the document together and returns the document's path, which the message
    // shows.
    const QString document = templates::registerTemplate(store, folder, added, templates::SourceCopy::Verbatim);
    out << QStringLiteral("Шаблон «%1» добавлен в стандартный набор: %2").arg(added.name, document) << '\n';
    return 0;
}

// vormid-cli sample [FOLDER]: a sample workspace (templates/SampleWorkspace.h) whose template
// and document folders go into FOLDER, by default the working folder.
int sample(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const QString workingFolder = QDir::currentPath();
    // Without an argument, value() falls back to the working folder and both parameters are the
    // same. With «demo», the template and document folders go into demo, while the first parameter
    // is still the working folder.
    const templates::SampleWorkspace made =
        templates::createSampleWorkspace(workingFolder, invocation.arguments.value(0, workingFolder));
    for (const QString& path : made.createdTemplates)
        out << "Шаблон: " << QDir::toNativeSeparators(path) << '\n';
    // Documents that were already there are listed apart, so the user can see which ones were not
    // written by this run.
    for (const QString& path : made.keptTemplates)
        out << "Шаблон уже был, оставлен как есть: " << QDir::toNativeSeparators(path) << '\n';
    out << "Папка шаблонов: " << QDir::toNativeSeparators(made.templateFolder) << '\n'
        << "Папка документов: " << QDir::toNativeSeparators(made.documentFolder) << '\n'
        << "База: " << QDir::toNativeSeparators(made.database) << '\n';
    return 0;
}

// vormid-cli copy-catalogue --to CONNINFO | --from CONNINFO: the working folder's file
// catalogue into an empty server catalogue, or back.
int copyCatalogue(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const QString to = QStringLiteral("--to");
    const QString from = QStringLiteral("--from");
    // One of the options has to be present, because the direction and the connection text both
    // come from it.
    if (!invocation.options.contains(to) && !invocation.options.contains(from))
        throw std::runtime_error("укажите, куда копировать (--to ПОДКЛЮЧЕНИЕ) или откуда (--from ПОДКЛЮЧЕНИЕ)");
    // --to decides: if both options came in, the copy would go to the server and --from would be
    // ignored.
    const bool toServer = invocation.options.contains(to);
    // Asked only when the file is the source. With --from it is the target and need not exist yet.
    if (toServer && !QFileInfo::exists(store::defaultDatabaseName()))
        throw std::runtime_error(QStringLiteral("в рабочей папке %1 нет базы %2: копировать нечего")
                                     .arg(QDir::currentPath(), store::defaultDatabaseName())
                                     .toStdString());
    // The local side is the default file of the working folder. catalogue() is not used, so
    // neither --database nor the choice in db.txt changes which file takes part.
    store::TemplateStore local(store::StoreLocation::file(store::defaultDatabaseName()));
    store::TemplateStore server(store::StoreLocation::server(invocation.options.value(toServer ? to : from)));
    // The references fix the direction once, and the code below is the same for both: with --from,
    // source is the server and target the local file.
    store::TemplateStore& source = toServer ? local : server;
    store::TemplateStore& target = toServer ? server : local;
    // The target does the copying, and the counts of copied rows it returns are reported below.
    const store::TemplateStore::CopiedRows copied = target.copyFrom(source);
    // The first arg() fills %1 and %2 together; each later one fills the lowest number left, so
    // the counts have to follow in the order templates, categories, fields.
    out << QStringLiteral("Скопировано из «%1» в «%2»: шаблонов %3, категорий %4, полей %5.")
               .arg(source.location().displayName(), target.location().displayName())
               .arg(copied.templates)
               .arg(copied.categories)
               .arg(copied.fields)
        << '\n';
    return 0;
}

} // namespace

QList<Command> catalogueCommands()
{
    // The entries must match what the functions read. The option names are the strings they look
    // up, such as --kind in list(). add-standard declares three required arguments because
    // addStandard() reads positions 0 to 2 without testing the count, whereas the folder of sample
    // is optional and read with a default.
    return {
        {QStringLiteral("init"),
         QStringLiteral("создать пустую базу шаблонов, если её нет"),
         QStringLiteral("Создаёт в рабочей папке базу шаблонов Vormid_DB.mdb с пустыми таблицами, если её нет\n"
                        "(или, если выбрана база на сервере, её пустые таблицы, если их нет).\n"
                        "Существующая база не меняется; файл с этим именем, который не является базой Vormid,\n"
                        "или чужие таблицы с теми же именами на сервере остаются нетронутыми, и команда\n"
                        "сообщает об ошибке."),
         {},
         false,
         {},
         inWorkingFolder(init)},
        {QStringLiteral("list"),
         QStringLiteral("показать шаблоны: все, одного вида или по части названия"),
         QStringLiteral("Выводит шаблоны из базы шаблонов в порядке добавления,\n"
                        "по одному в строке: название, табуляция, описание. Переводы строк и табуляции\n"
                        "внутри описания заменяются пробелами. Регистр букв не учитывается;\n"
                        "символы % и _ ищутся как есть."),
         {{QStringLiteral("--kind"), QStringLiteral("ВИД"),
           QStringLiteral("только шаблоны этого вида (\"стандарт\" или \"клиентский\")")},
          {QStringLiteral("--search"), QStringLiteral("ТЕКСТ"),
           QStringLiteral("только шаблоны, в названии которых есть этот текст; пустой текст показывает все")}},
         true,
         {},
         inWorkingFolder(list)},
        {QStringLiteral("add-standard"),
         QStringLiteral("добавить документ в стандартный набор"),
         QStringLiteral("Копирует ФАЙЛ в подпапку «Стандартный пакет» папки шаблонов (путь берётся из\n"
                        "файла way.txt рабочей папки) под именем «НАЗВАНИЕ.docx» и добавляет в базу\n"
                        "шаблонов шаблон вида «стандарт» с этим названием и описанием.\n"
                        "Название должно годиться в имя файла и не совпадать (без учёта регистра) с\n"
                        "названием уже существующего шаблона; чужой файл с этим именем не перезаписывается.\n"
                        "При любой ошибке, даже при внезапной остановке, не остаётся ни записи в базе, ни\n"
                        "скопированного файла."),
         {},
         false,
         {{QStringLiteral("НАЗВАНИЕ")}, {QStringLiteral("ОПИСАНИЕ")}, {QStringLiteral("ФАЙЛ.docx"), Count::One, true}},
         inWorkingFolder(addStandard)},
        {QStringLiteral("copy-catalogue"),
         QStringLiteral("перенести базу шаблонов на сервер PostgreSQL или обратно"),
         QStringLiteral("--to: копирует базу Vormid_DB.mdb рабочей папки в базу на сервере; --from: базу на\n"
                        "сервере в Vormid_DB.mdb рабочей папки (файл создаётся, если его нет). Шаблоны, их\n"
                        "категории и поля переносятся с теми же ключами и в том же порядке, одной транзакцией;\n"
                        "новые ключи продолжаются после скопированных. База, в которую копируют, должна быть\n"
                        "пустой (без таблиц или без строк), иначе она остаётся как была. Документы шаблонов\n"
                        "не копируются: они лежат в папке шаблонов. Пароль в строке подключения не\n"
                        "указывается: он берётся из ~/.pgpass."),
         {{QStringLiteral("--to"), QStringLiteral("ПОДКЛЮЧЕНИЕ"), QStringLiteral("база на сервере, куда копировать")},
          {QStringLiteral("--from"), QStringLiteral("ПОДКЛЮЧЕНИЕ"), QStringLiteral("база на сервере, откуда копировать")}},
         true,
         {},
         inWorkingFolder(copyCatalogue)},
        {QStringLiteral("sample"),
         QStringLiteral("создать пример рабочей папки: шаблоны, папку документов и базу"),
         QStringLiteral("Если в рабочей папке ещё нет базы Vormid_DB.mdb, создаёт в ПАПКЕ (по умолчанию в рабочей\n"
                        "папке) папку шаблонов templates/ (со стандартным пакетом) и папку документов documents/,\n"
                        "а в рабочей папке файлы настроек way.txt и way_doc.txt и базу с двумя стандартными и\n"
                        "двумя клиентскими шаблонами. Документ шаблона, который уже есть, не перезаписывается.\n"
                        "Если база уже есть, ничего не меняет."),
         {},
         false,
         {{QStringLiteral("ПАПКА"), Count::Optional, true}},
         inWorkingFolder(sample)},
    };
}

} // namespace vormid::cli
