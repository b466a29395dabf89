/*
 * Builds a small working set to try the program on: four .docx templates, their catalogue rows,
 * two folders and the settings that name them. sampleTemplates pairs each template's rows with a
 * function that composes its document, and addSamples feeds the pairs to a CatalogueChange.
 * createSampleWorkspace checks for the user's own choices first, then either fills an empty
 * catalogue in place or builds a new one aside and moves it in last. In both cases folders come
 * before documents, and settings before the step that completes the catalogue. isFirstStart only
 * inspects a working folder.
 */
#include "templates/SampleWorkspace.h"

#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/CatalogueChange.h"
#include "templates/CatalogueSetting.h"
#include "templates/FileSteps.h"
#include "templates/NewTemplate.h"
#include "templates/PathRules.h"
#include "templates/Settings.h"
#include "templates/TemplateRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vormid::templates {

namespace {

using engine::DocxBuilder;

// One template of the sample: what the catalogue says of it and how its document is made. The
// anchors in the document have to agree with the categories and fields in the rows.
struct SampleTemplate
{
    NewTemplate rows; // the client set only has categories
    // Called only when the document is missing from the template folder, so a kept document is
    // never composed.
    std::function<DocxBuilder()> document;
};

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Builds the XML of one paragraph. The alignment goes into the attribute as it is, so it must be a
// plain WordprocessingML value such as "right"; null leaves the paragraph properties out. They
// stand before the run because the format wants them first in the paragraph.
std::string paragraph(const QString& text, const char* alignment = nullptr)
{
    std::string xml = "<w:p>";
    if (alignment)
        xml += std::string("<w:pPr><w:jc w:val=\"") + alignment + "\"/></w:pPr>";
    return xml + DocxBuilder::run(utf8(text)) + "</w:p>";
}

// A bordered table of rows of two cells: a caption and a value.
std::string table(const std::vector<std::pair<QString, QString>>& rows)
{
    // In WordprocessingML a "pct" width counts fiftieths of a percent, so 5000 is the full text
    // width. Border sizes are eighths of a point: 4 draws a half-point line.
    std::string xml =
        "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>"
        "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
        "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/>"
        "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
        "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"3200\"/><w:gridCol w:w=\"5800\"/></w:tblGrid>";
    for (const auto& [caption, value] : rows) {
        // The cell widths repeat the two grid columns above, 3200 and 5800; change them together.
        // A cell must contain a paragraph, so an empty value still gets one.
        xml += "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"3200\" w:type=\"dxa\"/></w:tcPr>" + paragraph(caption)
            + "</w:tc><w:tc><w:tcPr><w:tcW w:w=\"5800\" w:type=\"dxa\"/></w:tcPr>" + paragraph(value)
            + "</w:tc></w:tr>";
    }
    // The empty paragraph keeps the table apart from what follows; two tables with nothing between
    // them would be shown as one.
    return xml + "</w:tbl><w:p/>";
}

// Anchors: fields are numbered over the categories and their fields in the order below.
DocxBuilder serviceContract()
{
    // The numbers run 1-2 for the contract, 3-4 for the parties, 5 for the subject, 6-8 for dates
    // and cost and 9-13 for the customer's details. A field inserted in sampleTemplates shifts
    // every later number here: one more party would turn <q5>, the services, into <q6>.
    DocxBuilder doc;
    doc.header(utf8(QStringLiteral("Договор оказания услуг № <q1> от <q2>")));
    doc.heading(utf8(QStringLiteral("ДОГОВОР ОКАЗАНИЯ УСЛУГ № <q1>")));
    doc.bodyXml(paragraph(QStringLiteral("г. Москва\t\t\t\t\t\t<q2>")));
    doc.paragraph(utf8(QStringLiteral(
        "<q3>, именуемый в дальнейшем «Исполнитель», с одной стороны, и <q4>, именуемый в "
        "дальнейшем «Заказчик», с другой стороны, заключили настоящий договор о нижеследующем.")));
    doc.paragraph(utf8(QStringLiteral("1. Исполнитель обязуется оказать Заказчику следующие услуги: <q5>.")));
    doc.paragraph(utf8(QStringLiteral(
        "2. Услуги оказываются с <q6> по <q7>. Стоимость услуг составляет <q8> руб. "
        "Заказчик оплачивает услуги в течение десяти рабочих дней после подписания акта.")));
    doc.paragraph(utf8(QStringLiteral("3. Реквизиты Заказчика:")));
    doc.bodyXml(table({{QStringLiteral("Заказчик"), QStringLiteral("<q4>")},
                       {QStringLiteral("ИНН"), QStringLiteral("<q9>")},
                       {QStringLiteral("КПП"), QStringLiteral("<q10>")},
                       {QStringLiteral("Адрес"), QStringLiteral("<q11>")},
                       {QStringLiteral("Банк"), QStringLiteral("<q12>")},
                       {QStringLiteral("Расчётный счёт"), QStringLiteral("<q13>")}}));
    doc.paragraph(utf8(QStringLiteral("Исполнитель: ____________ <q3>")));
    doc.paragraph(utf8(QStringLiteral("Заказчик: ____________ <q4>")));
    return doc;
}

// Numbered like the contract, from its own rows: 1-2 the addressee, 3-5 the sender, 6 the subject,
// 7-10 the text, date, number and telephone. Both categories of people have a post and a name, so
// <q1> and <q3> are different fields with the same caption.
DocxBuilder memo()
{
    DocxBuilder doc;
    doc.header(utf8(QStringLiteral("<q5> · служебная записка № <q9>")));
    doc.bodyXml(paragraph(QStringLiteral("<q1>"), "right"));
    doc.bodyXml(paragraph(QStringLiteral("<q2>"), "right"));
    doc.bodyXml(paragraph(QStringLiteral("от <q3> <q4>"), "right"));
    doc.heading(utf8(QStringLiteral("СЛУЖЕБНАЯ ЗАПИСКА")));
    doc.paragraph(utf8(QStringLiteral("№ <q9> от <q8>")));
    doc.paragraph(utf8(QStringLiteral("Тема: <q6>")));
    doc.paragraph(utf8(QStringLiteral("<q7>")));
    doc.bodyXml(table({{QStringLiteral("Подразделение"), QStringLiteral("<q5>")},
                       {QStringLiteral("Исполнитель"), QStringLiteral("<q4>")},
                       {QStringLiteral("Телефон"), QStringLiteral("<q10>")}}));
    doc.paragraph(utf8(QStringLiteral("<q3> ____________ <q4>")));
    return doc;
}

// A blank to fill in by hand: it has no anchors, and its rows in sampleTemplates have no
// categories.
DocxBuilder leaveApplication()
{
    DocxBuilder doc;
    doc.header(utf8(QStringLiteral("Бланк заявления на отпуск")));
    doc.bodyXml(paragraph(QStringLiteral("Генеральному директору"), "right"));
    doc.bodyXml(paragraph(QStringLiteral("______________________________"), "right"));
    doc.bodyXml(paragraph(QStringLiteral("от ____________________________"), "right"));
    doc.heading(utf8(QStringLiteral("ЗАЯВЛЕНИЕ")));
    doc.paragraph(utf8(QStringLiteral(
        "Прошу предоставить мне ежегодный оплачиваемый отпуск с «___» __________ 20___ г. "
        "продолжительностью ______ календарных дней.")));
    doc.bodyXml(table({{QStringLiteral("Дата"), QStringLiteral("«___» __________ 20___ г.")},
                       {QStringLiteral("Подпись"), QStringLiteral("______________")}}));
    return doc;
}

// Also a blank without anchors; the empty values in its table leave cells to write in.
DocxBuilder powerOfAttorney()
{
    DocxBuilder doc;
    doc.header(utf8(QStringLiteral("Бланк доверенности")));
    doc.heading(utf8(QStringLiteral("ДОВЕРЕННОСТЬ № ____")));
    doc.paragraph(utf8(QStringLiteral("г. ______________\t\t\t\t«___» __________ 20___ г.")));
    doc.paragraph(utf8(QStringLiteral(
        "Настоящей доверенностью ____________________________ уполномочивает "
        "____________________________ получить документы и материальные ценности, "
        "указанные ниже, и расписаться в их получении.")));
    doc.bodyXml(table({{QStringLiteral("Наименование"), QStringLiteral("")},
                       {QStringLiteral("Количество"), QStringLiteral("")}}));
    doc.paragraph(utf8(QStringLiteral("Доверенность действительна до «___» __________ 20___ г.")));
    doc.paragraph(utf8(QStringLiteral("Руководитель ______________")));
    return doc;
}

// The list's order is the order in which addSamples adds the rows. The order of categories and of
// fields inside them fixes the anchor numbers used by serviceContract and memo, so reordering here
// means renumbering there.
std::vector<SampleTemplate> sampleTemplates()
{
    const QString standard = store::standardKind();
    const QString client = store::clientKind();
    return {
        {{QStringLiteral("Заявление на отпуск"),
          QStringLiteral("Бланк заявления на ежегодный оплачиваемый отпуск"), standard, {}, {}},
         leaveApplication},
        {{QStringLiteral("Доверенность"),
          QStringLiteral("Бланк доверенности на получение документов и материальных ценностей"), standard, {}, {}},
         powerOfAttorney},
        {{QStringLiteral("Договор оказания услуг"),
         QStringLiteral("Договор между исполнителем и заказчиком:\nстороны, предмет, сроки, стоимость и реквизиты"),
         client,
         // The contract's number is the register's: the filling window offers the next free one.
         {{QStringLiteral("Договор"), {QStringLiteral("Номер договора"), QStringLiteral("Дата договора")},
           {QStringLiteral("Номер"), QStringLiteral("Текст")}},
          {QStringLiteral("Стороны"), {QStringLiteral("Исполнитель"), QStringLiteral("Заказчик")}},
          {QStringLiteral("Предмет договора"), {QStringLiteral("Описание услуг")}},
          {QStringLiteral("Сроки и стоимость"),
           {QStringLiteral("Дата начала"), QStringLiteral("Дата окончания"), QStringLiteral("Стоимость, руб.")}},
          {QStringLiteral("Реквизиты заказчика"),
           {QStringLiteral("ИНН"), QStringLiteral("КПП"), QStringLiteral("Адрес"), QStringLiteral("Банк"),
            QStringLiteral("Расчётный счёт")}}},
          {}},
         serviceContract},
        {{QStringLiteral("Служебная записка"),
         QStringLiteral("Записка руководителю: кому, от кого, тема и текст"), client,
         {{QStringLiteral("Кому"), {QStringLiteral("Должность"), QStringLiteral("ФИО")}},
          {QStringLiteral("От кого"),
           {QStringLiteral("Должность"), QStringLiteral("ФИО"), QStringLiteral("Подразделение")}},
          {QStringLiteral("Тема"), {QStringLiteral("Тема записки")}},
          {QStringLiteral("Содержание"),
           {QStringLiteral("Текст"), QStringLiteral("Дата"), QStringLiteral("Номер"),
            QStringLiteral("Телефон исполнителя")}}},
          {}},
         memo},
    };
}

// The sample's templates added: their documents where none is (a document the user already
// has there, an earlier sample perhaps edited, stays), their rows in store order.
void addSamples(CatalogueChange& change, SampleWorkspace& made)
{
    // Kept in a local for the whole loop, since the writer passed to addTemplate refers to its
    // elements.
    const std::vector<SampleTemplate> samples = sampleTemplates();
    for (const SampleTemplate& sample : samples) {
        const QString path = templateDocumentPath(made.templateFolder, sample.rows.kind, sample.rows.name);
        // Only the rows are added for a document that is already there; its content is not
        // compared with the sample's.
        if (exists(path)) {
            change.addTemplate(sample.rows);
            made.keptTemplates.append(path);
            continue;
        }
        // The writer saves to the path it is given, not to the final one computed above. The path
        // is listed as created only after addTemplate returns, so a failure does not report it.
        addTemplate(change, sample.rows, [&sample](const QString& pending) { sample.document().save(toFsPath(pending)); });
        made.createdTemplates.append(path);
    }
}

void makeFolders(const SampleWorkspace& made)
{
    // mkpath makes missing parents and succeeds on a folder that exists, so a repeated run passes
    // here. The template folder itself appears as the parent of the standard package.
    for (const QString& path : {standardPackage(made.templateFolder), made.documentFolder}) {
        if (!QDir().mkpath(path))
            throw std::runtime_error(QStringLiteral("не удалось создать папку «%1»").arg(path).toStdString());
    }
}

// Ends the sentence begun by the reason, so the reason carries no full stop of its own.
[[noreturn]] void notMade(const QString& reason)
{
    throw std::runtime_error((reason + QStringLiteral(", пример не создаётся")).toStdString());
}

// A settings file of the working folder and the folder the sample writes into it.
struct Setting
{
    QString path;
    QString value;
    // Follows "уже выбрана" in the message, so it has to be a feminine noun in the nominative.
    QString what; // "папка шаблонов"
};

// Lets the store's exceptions through; isFirstStart turns them into its answer.
bool holdsTemplates(const QString& database)
{
    return !store::TemplateStore(database).list_templates(store::TemplateFilter::all()).isEmpty();
}

} // namespace

SampleWorkspace createSampleWorkspace(const QString& workingFolder, const QString& folder)
{
    const QDir workspace(workingFolder);
    SampleWorkspace made;
    // Paths are made absolute because they are stored in the settings: with folder "demo" and the
    // current directory /home/u, the template folder is written as /home/u/demo/templates whatever
    // directory the program starts in later.
    made.database = workspace.absoluteFilePath(store::defaultDatabaseName());
    made.templateFolder = QDir(folder).absoluteFilePath(QStringLiteral("templates"));
    made.documentFolder = QDir(folder).absoluteFilePath(QStringLiteral("documents"));
    const Setting settings[] = {
        {workspace.absoluteFilePath(templateFolderSettingFile()), made.templateFolder, QStringLiteral("папка шаблонов")},
        {workspace.absoluteFilePath(documentFolderSettingFile()), made.documentFolder, QStringLiteral("папка документов")},
    };
    // The user's choice of folders is never replaced; the sample's own, written by a run
    // that died before its catalogue was in place, is taken again.
    const auto requireNoOtherFolders = [&] {
        // Both files are examined before anything is written. An empty or missing line counts as
        // no choice, an unreadable file throws, and the comparison is of exact text:
        // "/s/templates/" differs from "/s/templates".
        for (const Setting& setting : settings) {
            const QString chosen = readSettingLineReporting(setting.path);
            if (!chosen.isEmpty() && chosen != setting.value)
                notMade(QStringLiteral("в папке «%1» уже выбрана %2 «%3» (файл %4)")
                            .arg(QDir::toNativeSeparators(workspace.absolutePath()), setting.what, chosen,
                                 QFileInfo(setting.path).fileName()));
        }
    };
    // The program would work on the server and never show the sample's file.
    if (const store::StoreLocation chosen = chosenCatalogue(workingFolder); chosen.isServer())
        notMade(QStringLiteral("в папке «%1» выбрана база шаблонов на сервере «%2» (файл %3), а не файл %4")
                    .arg(QDir::toNativeSeparators(workspace.absolutePath()), store::shownConnection(chosen.text()),
                         catalogueSettingFile(), store::defaultDatabaseName()));
    // Each file is replaced atomically, but the two are not replaced together. A crash between
    // them leaves one sample setting and one old or missing, which requireNoOtherFolders accepts
    // on the next run with the same folder.
    const auto writeSettings = [&settings] {
        for (const Setting& setting : settings)
            writeSettingLine(setting.path, setting.value);
    };

    // exists() follows links and is false for a link whose target is missing. The second test
    // sends such a link down this branch as well, so no new file is moved over it.
    if (QFileInfo::exists(made.database) || QFileInfo(made.database).isSymLink()) {
        // A catalogue without templates, made by an earlier start or by vormid-cli init: the
        // templates go into it under its write lock, which also keeps out anybody adding
        // templates meanwhile. The settings come before the commit: a crash between them
        // leaves the sample's settings over an empty catalogue, which the next run completes.
        store::TemplateStore store(made.database);
        CatalogueChange change(store, made.templateFolder);
        // Asked after the change has begun, so the answer cannot become outdated before the
        // commit. A refusal here leaves by exception, and the change is destroyed uncommitted
        // before the store it uses.
        if (!store.list_templates(store::TemplateFilter::all()).isEmpty())
            notMade(QStringLiteral("в базе %1 уже есть шаблоны").arg(QDir::toNativeSeparators(made.database)));
        requireNoOtherFolders();
        makeFolders(made);
        addSamples(change, made);
        writeSettings();
        change.commit();
        return made;
    }

    // Comes before makeFolders so that a refusal creates no folders.
    requireNoOtherFolders();
    makeFolders(made);
    // The database is built aside and moved into place last: while it is missing, the
    // workspace counts as not prepared, and what a run that died left of its change the next
    // run undoes.
    const QString building = workspace.absoluteFilePath(QLatin1Char('.') + store::defaultDatabaseName()
                                                        + QStringLiteral(".sample"));
    // The journal takes its name from the database file, so one left by a dead run would otherwise
    // lie beside the new file as if it were its own. Removing a file that is not there merely
    // returns false, so this can be called at any time.
    const auto discardBuilding = [&building] {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
    };
    // A half-built database from an earlier run must go before the store opens that path, or its
    // old rows would be among the new ones.
    discardBuilding();
    try {
        // Declared inside the try block: when something throws, the change and then the store are
        // destroyed before the handler deletes the file.
        store::TemplateStore store(building);
        // Committed once the database is in its place.
        CatalogueChange change(store, made.templateFolder, made.database);
        addSamples(change, made);
        // The settings are written before the move, because the catalogue's presence is what marks
        // the workspace as prepared. The other way round, a crash between the two would leave a
        // finished catalogue without the folders it needs.
        change.commit([&] {
            writeSettings();
            store.moveTo(made.database);
        });
    } catch (...) {
        discardBuilding();
        throw;
    }
    return made;
}

// The tests go from cheap to costly, and the database is opened only when no setting has decided
// the answer.
bool isFirstStart(const QString& workingFolder)
{
    const QDir dir(workingFolder);
    // Presence alone decides, not content: an empty way.txt already means this is no first start.
    // The document folder's setting is not consulted.
    if (QFileInfo::exists(dir.filePath(templateFolderSettingFile())) || QFileInfo::exists(dir.filePath(catalogueSettingFile())))
        return false;
    const QString database = dir.filePath(store::defaultDatabaseName());
    // A link with a missing target is not "no catalogue" here either; it goes on to the attempt to
    // open it.
    if (!QFileInfo::exists(database) && !QFileInfo(database).isSymLink())
        return true;
    try {
        return !holdsTemplates(database);
    } catch (const std::exception&) {
        // An exception from the store becomes "no", so the sample is not offered over a catalogue
        // whose content is unknown.
        return false;
    }
}

} // namespace vormid::templates
