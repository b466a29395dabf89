#include "cli/CatalogueCommands.h"

#include "store/TemplateStore.h"
#include "templates/AnchorReport.h"
#include "templates/CatalogueSetting.h"
#include "templates/Messages.h"
#include "templates/NewTemplate.h"
#include "templates/PathRules.h"
#include "templates/SampleWorkspace.h"
#include "templates/Settings.h"
#include "templates/TemplateEditing.h"
#include "templates/TemplateRegistration.h"
#include "templates/TemplateSource.h"
#include "templates/WorkingFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace vormid::cli {

store::StoreLocation catalogue(const Invocation& invocation)
{
    const QString workingFolder = QDir::currentPath();
    return invocation.database ? templates::catalogueLocation(*invocation.database, workingFolder)
                               : templates::chosenCatalogue(workingFolder);
}

namespace {

// vormid-cli init: creates the catalogue's tables, empty, when it has none.
int init(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    store::TemplateStore store(catalogue(invocation));
    if (store.location().isServer()) {
        store.open();
        out << QStringLiteral("База шаблонов «%1» готова.").arg(store.location().displayName()) << '\n';
        return 0;
    }
    const bool existed = QFileInfo::exists(store.databasePath());
    store.open();
    out << (existed ? QStringLiteral("База данных «%1» уже есть.") : QStringLiteral("База данных «%1» создана."))
                           .arg(store.databasePath())
        << '\n';
    return 0;
}

} // namespace

QString oneLine(QString text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n\t]"));
    return text.replace(breaks, QStringLiteral(" "));
}

namespace {

// vormid-cli list [--kind KIND | --search TEXT]: the templates, one a line, in store order.
int list(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    store::TemplateFilter filter = store::TemplateFilter::all();
    if (invocation.options.contains(QStringLiteral("--kind")))
        filter = store::TemplateFilter::ofKind(invocation.options.value(QStringLiteral("--kind")));
    // As the catalogue's search: an empty text lists everything.
    if (const QString text = invocation.options.value(QStringLiteral("--search")); !text.isEmpty())
        filter = store::TemplateFilter::nameContains(text);
    store::TemplateStore store(catalogue(invocation));
    for (const store::TemplateRow& row : store.list_templates(filter))
        out << oneLine(row.name) << '\t' << oneLine(row.description) << '\n';
    return 0;
}

// vormid-cli add-standard NAME DESCRIPTION FILE.docx: puts a document into the standard set.
int addStandard(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    templates::NewTemplate added{invocation.arguments.at(0), invocation.arguments.at(1), store::standardKind(), {},
                                 invocation.arguments.at(2)};
    templates::checkedFileName(added.name);

    const QString folder = configuredTemplateFolder();

    const QFileInfo source(added.sourceDocument);
    if (!source.exists())
        templates::refuse(QStringLiteral("Файл «%1» не найден").arg(added.sourceDocument));
    if (!source.isFile())
        templates::refuse(QStringLiteral("«%1» не является обычным файлом").arg(added.sourceDocument));
    if (!source.isReadable())
        templates::refuse(QStringLiteral("Нет доступа на чтение файла «%1»").arg(added.sourceDocument));

    // A .doc, .odt or .rtf becomes a .docx first, which is what the template gets.
    const templates::TemplateSource taken(added.sourceDocument);
    if (taken.converted())
        out << taken.convertedMessage() << '\n';
    added.sourceDocument = taken.document();

    store::TemplateStore store(catalogue(invocation));
    const QString document = templates::registerTemplate(store, folder, added, templates::SourceCopy::Verbatim);
    out << QStringLiteral("Шаблон «%1» добавлен в стандартный набор: %2").arg(added.name, document) << '\n';
    return 0;
}

// The template folder that way.txt of the working folder names; empty when none.
QString templateFolderSetting()
{
    return templates::readSettingLineReporting(templates::templateFolderSettingFile());
}

// The keys of the templates named name, as the store compares names; refuses when there is none.
QList<qint64> keysOrRefuse(store::TemplateStore& store, const QString& name)
{
    const QList<qint64> keys = store.template_keys(name);
    if (keys.isEmpty())
        templates::refuse(QStringLiteral("Шаблон «%1» не найден").arg(name));
    return keys;
}

} // namespace

QString escapedBreaks(QString text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n]"));
    return text.replace(breaks, QStringLiteral("\\n"));
}

namespace {

// vormid-cli show NAME: the template, a key and a tab and a value a line; templates that
// share the name (an older catalogue) one after the other, an empty line between them.
int show(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    store::TemplateStore store(catalogue(invocation));
    const QList<qint64> keys = keysOrRefuse(store, invocation.arguments.at(0));
    const QString folder = templateFolderSetting();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const templates::NewTemplate shown = templates::storedTemplate(store, folder, keys.at(i));
        if (i > 0)
            out << '\n';
        const auto line = [&out](const char* key, const QString& value) {
            out << key << '\t' << escapedBreaks(value) << '\n';
        };
        line("Название", shown.name);
        line("Вид", shown.kind);
        line("Описание", shown.description);
        line("Документ", shown.sourceDocument);
        for (const templates::NewCategory& category : shown.categories) {
            line("Категория", category.name);
            for (const QString& field : category.fields)
                line("Поле", field);
        }
    }
    return 0;
}

// vormid-cli remove NAME: deletes the one template of that name, its document to the trash.
int remove(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const QString name = invocation.arguments.at(0);
    store::TemplateStore store(catalogue(invocation));
    const QList<qint64> keys = keysOrRefuse(store, name);
    if (keys.size() > 1)
        templates::refuse(QStringLiteral("Шаблонов с названием «%1» несколько (%2), и неясно, какой удалить: удалите "
                                         "нужный в окне программы vormid (кнопка «Редактировать»)")
                              .arg(name)
                              .arg(keys.size()));
    const QString trashed = templates::deleteTemplate(store, templateFolderSetting(), keys.constFirst());
    out << QStringLiteral("Шаблон «%1» удалён.").arg(name) << '\n';
    if (!trashed.isEmpty())
        out << QStringLiteral("Его документ в корзине: %1").arg(trashed) << '\n';
    return 0;
}

// The problems of one client template: its fields against its document's anchors, or why
// its document cannot be read.
QStringList templateProblems(store::TemplateStore& store, const QString& folder, const QString& name)
{
    int fields = 0;
    for (const store::CategoryRow& category : store.list_categories(name))
        fields += int(store.list_fields(category.id).size());
    try {
        const QString document = templates::templateDocumentPath(folder, store::clientKind(), name);
        return templates::compareAnchors(templates::scanDocument(document), fields).problems;
    } catch (const std::runtime_error& e) {
        return {QString::fromStdString(e.what())};
    }
}

// vormid-cli check [NAME]: the client templates (or the one named) whose fields and document
// anchors disagree, one line per problem: the template's name, a tab, the problem.
int check(const Invocation& invocation, QTextStream& out, QTextStream& err)
{
    store::TemplateStore store(catalogue(invocation));
    QList<store::TemplateRow> checked;
    if (invocation.arguments.isEmpty()) {
        checked = store.list_templates(store::TemplateFilter::ofKind(store::clientKind()));
    } else {
        // The template as the store finds a name, shown as it was stored.
        const QString name = invocation.arguments.constFirst();
        const QList<qint64> keys = store.template_keys(name);
        const std::optional<store::TemplateRecord> found =
            keys.isEmpty() ? std::nullopt : store.find_template(keys.constFirst());
        if (!found) {
            err << QStringLiteral("vormid-cli check: шаблона «%1» нет в каталоге").arg(name) << '\n';
            return 2;
        }
        // A standard template has no fields: nothing to check.
        if (found->kind != store::clientKind())
            return 0;
        checked.append({found->name, found->description, found->key});
    }
    if (checked.isEmpty())
        return 0;
    const QString folder = configuredTemplateFolder();
    bool agree = true;
    for (const store::TemplateRow& row : checked) {
        for (const QString& problem : templateProblems(store, folder, row.name)) {
            out << oneLine(row.name) << '\t' << oneLine(problem) << '\n';
            agree = false;
        }
    }
    return agree ? 0 : 1;
}

// vormid-cli sample [FOLDER]: a sample workspace (templates/SampleWorkspace.h) whose template
// and document folders go into FOLDER, by default the working folder.
int sample(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const QString workingFolder = QDir::currentPath();
    const templates::SampleWorkspace made =
        templates::createSampleWorkspace(workingFolder, invocation.arguments.value(0, workingFolder));
    for (const QString& path : made.createdTemplates)
        out << "Шаблон: " << QDir::toNativeSeparators(path) << '\n';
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
    if (!invocation.options.contains(to) && !invocation.options.contains(from))
        throw std::runtime_error("укажите, куда копировать (--to ПОДКЛЮЧЕНИЕ) или откуда (--from ПОДКЛЮЧЕНИЕ)");
    const bool toServer = invocation.options.contains(to);
    if (toServer && !QFileInfo::exists(store::defaultDatabaseName()))
        throw std::runtime_error(QStringLiteral("в рабочей папке %1 нет базы %2: копировать нечего")
                                     .arg(QDir::currentPath(), store::defaultDatabaseName())
                                     .toStdString());
    store::TemplateStore local(store::StoreLocation::file(store::defaultDatabaseName()));
    store::TemplateStore server(store::StoreLocation::server(invocation.options.value(toServer ? to : from)));
    store::TemplateStore& source = toServer ? local : server;
    store::TemplateStore& target = toServer ? server : local;
    const store::TemplateStore::CopiedRows copied = target.copyFrom(source);
    out << QStringLiteral("Скопировано из «%1» в «%2»: шаблонов %3, категорий %4, полей %5.")
               .arg(source.location().displayName(), target.location().displayName())
               .arg(copied.templates)
               .arg(copied.categories)
               .arg(copied.fields)
        << '\n';
    return 0;
}

// The folder a settings file of the working folder names (what: "Папка шаблонов").
QString configuredFolder(const QString& settingFile, const QString& what)
{
    const QString folder = templates::readSettingLineReporting(settingFile);
    if (folder.isEmpty())
        templates::refuse(QStringLiteral("%1 не выбрана: выберите её в программе vormid (раздел "
                                         "«Настройки») или запишите её путь в файл %2 рабочей папки")
                              .arg(what, settingFile));
    if (!QFileInfo(folder).isDir())
        templates::refuse(QStringLiteral("%1 «%2» (из файла %3) не найдена").arg(what, folder, settingFile));
    return folder;
}

} // namespace

Run inWorkingFolder(Run run)
{
    return [run = std::move(run)](const Invocation& invocation, QTextStream& out, QTextStream& err) {
        templates::enterWorkingFolder(invocation.workdir);
        return run(invocation, out, err);
    };
}

QString configuredTemplateFolder()
{
    return configuredFolder(templates::templateFolderSettingFile(), QStringLiteral("Папка шаблонов"));
}

QString configuredDocumentFolder()
{
    return configuredFolder(templates::documentFolderSettingFile(), QStringLiteral("Папка документов"));
}

Run catalogueRun(const QString& name)
{
    if (name == QLatin1String("init"))
        return inWorkingFolder(init);
    if (name == QLatin1String("list"))
        return inWorkingFolder(list);
    if (name == QLatin1String("add-standard"))
        return inWorkingFolder(addStandard);
    if (name == QLatin1String("show"))
        return inWorkingFolder(show);
    if (name == QLatin1String("remove"))
        return inWorkingFolder(remove);
    if (name == QLatin1String("sample"))
        return inWorkingFolder(sample);
    if (name == QLatin1String("copy-catalogue"))
        return inWorkingFolder(copyCatalogue);
    if (Run run = batchRun(name))
        return run;
    if (Run run = importRun(name))
        return run;
    if (Run run = cardRun(name))
        return run;
    if (name == QLatin1String("check"))
        return inWorkingFolder(check);
    throw std::logic_error("no catalogue command " + name.toStdString());
}

QList<Command> catalogueCommands()
{
    return catalogueCommands(catalogueRun);
}

} // namespace vormid::cli
