/*
 * Brings the templates of an Access catalogue, rows and documents, into the store in two stages.
 * planImport writes nothing: it settles for each template whether it comes over, under which name
 * and with which file to copy, and notes in plain text what is renamed or left out. importPlan
 * then carries the plan out as one CatalogueChange, checking names and target files again under
 * the write lock because the plan may have aged. moveInAccessCatalogue uses both to fill a new
 * store built aside, then gives that store the Access file's place during commit. The summaries
 * word the counts of a plan or a result.
 */
#include "templates/CatalogueImport.h"

#include "store/TemplateStore.h"
#include "templates/AnchorReport.h"
#include "templates/FileSteps.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/CatalogueChange.h"
#include "templates/TemplateRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

namespace vormid::templates {

namespace {

// The files of a folder as Windows finds them: a name in any letter case.
class FolderFinder
{
public:
    // The entry named name in folder, or the one entry whose name differs from it in letter
    // case alone; empty when there is neither.
    QString find(const QString& folder, const QString& name)
    {
        // The exact spelling wins, so on a file system that tells cases apart two entries
        // differing in case alone can still each be found by their own name.
        const QString exact = joinPath({folder, name});
        if (QFileInfo::exists(exact))
            return exact;
        // A folder is listed once, at the first name that is not there as spelt; later lookups use
        // that listing and do not see entries added since.
        auto listing = m_listings.constFind(folder);
        if (listing == m_listings.constEnd()) {
            QHash<QString, QStringList> names;
            const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries)
                names[store::comparableText(entry)].append(entry);
            listing = m_listings.insert(folder, names);
        }
        const QStringList matches = listing->value(store::comparableText(name));
        // Two or more entries differing in case alone are ambiguous, so none is chosen and the
        // name counts as not found.
        return matches.size() == 1 ? joinPath({folder, matches.constFirst()}) : QString();
    }

private:
    // Folder, then comparable name, then the entries as they are really spelt.
    QHash<QString, QHash<QString, QStringList>> m_listings;
};

// Whether two files hold the same bytes (the same file included).
bool sameContent(const QString& a, const QString& b)
{
    // A missing file or a folder gives false here, so a caller must ask separately whether the
    // place is occupied.
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (!first.isFile() || !second.isFile())
        return false;
    // Two paths to one file, through a link for instance, are settled without reading.
    if (first.canonicalFilePath() == second.canonicalFilePath())
        return true;
    if (first.size() != second.size())
        return false;
    QFile one(a);
    QFile other(b);
    if (!one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    // The sizes are equal by now, so blocks match in length: two files of 100 KB are compared as
    // 64 KB and then 36 KB.
    while (!one.atEnd()) {
        if (one.read(64 * 1024) != other.read(64 * 1024))
            return false;
    }
    return true;
}

QString templateLabel(const mdb::AccessTemplate& t)
{
    return QStringLiteral("Шаблон «%1» (id %2)").arg(t.name).arg(t.id);
}

// The old document of a template, checked as registration checks a source: the path, or why
// there is none to copy.
struct OldDocument
{
    // After oldDocument exactly one of the two is filled. Both stay empty when no document folder
    // was given, which means rows alone.
    QString path;
    QString problem;
};

OldDocument oldDocument(FolderFinder& finder, const QString& folder, const mdb::AccessTemplate& t)
{
    QString documents = folder;
    // Documents of the client kind lie directly in the folder, those of other kinds in the
    // standard set's subfolder, whose own name is also matched in any letter case.
    if (t.kind != store::clientKind()) {
        documents = finder.find(folder, standardPackageFolder());
        if (documents.isEmpty())
            return {{}, QStringLiteral("документ «%1» не найден").arg(templateDocumentPath(folder, t.kind, t.name))};
    }
    const QString path = finder.find(documents, documentFileName(t.name));
    if (path.isEmpty())
        return {{}, QStringLiteral("документ «%1» не найден").arg(templateDocumentPath(folder, t.kind, t.name))};
    const QFileInfo info(path);
    // The finder lists folders too, so an entry of the right name need not be a file.
    if (!info.isFile())
        return {{}, QStringLiteral("«%1» не является обычным файлом").arg(path)};
    if (!info.isReadable())
        return {{}, QStringLiteral("нет доступа на чтение файла «%1»").arg(path)};
    try {
        // The scan's result is dropped; it is run for its exception, so that a document that
        // cannot be opened is reported in the plan instead of being copied.
        scanDocument(path);
    } catch (const std::exception& e) {
        return {{}, QStringLiteral("документ «%1» не открывается: %2").arg(path, QString::fromUtf8(e.what()))};
    }
    return {path, {}};
}

QString withSuffix(const QString& name, int number)
{
    return QStringLiteral("%1 (%2)").arg(name).arg(number);
}

} // namespace

// Goes through the templates in file order, and an earlier one has the first claim to a name. Each
// ends either left out, with a line in problems, or in plan.templates under a name nobody else
// has.
ImportPlan planImport(const QList<store::TemplateRow>& existing, const mdb::AccessCatalogue& catalogue,
                      const QString& templateFolder, const ImportOptions& options)
{
    ImportPlan plan;
    plan.templateFolder = templateFolder;
    // Who has each name already: the catalogue, or a template of the file planned before.
    QSet<QString> inCatalogue;
    for (const store::TemplateRow& row : existing)
        inCatalogue.insert(store::comparableText(row.name));
    struct Planned
    {
        QString name;
        qint64 id;
    };
    // Keyed by comparable name, holding the name finally given and the id, so that a clash message
    // can say which template took it.
    QHash<QString, Planned> inFile;
    const auto taken = [&](const QString& name) {
        const QString key = store::comparableText(name);
        return inCatalogue.contains(key) || inFile.contains(key);
    };

    // Without a document folder each place is None: names are still checked against the catalogue
    // and the file, but not against files on disk.
    const bool withDocuments = !options.documentFolder.isEmpty();
    FolderFinder finder;
    for (const mdb::AccessTemplate& t : catalogue.templates) {
        const QString label = templateLabel(t);
        // Only notes and counts; the caller must go on to the next template itself.
        const auto leaveOut = [&](const QString& why) {
            plan.problems << QStringLiteral("%1: %2 — не перенесён").arg(label, why);
            ++plan.leftOut;
        };
        // Checked before anything else, since the name is used to build document paths below.
        if (!isValidFileName(t.name)) {
            leaveOut(QStringLiteral("название не годится в имя файла (пустое, слишком длинное или содержит "
                                    "символы / \\ : * ? \" < > |)"));
            continue;
        }

        OldDocument old;
        QString documentProblem;
        if (withDocuments) {
            old = oldDocument(finder, options.documentFolder, t);
            if (!old.problem.isEmpty() && options.skipMissing) {
                leaveOut(old.problem);
                continue;
            }
        }
        // A name fits when nobody has it and its document can go where it belongs: nowhere
        // (no document), onto itself, or onto a file of the same content, or into a free place.
        enum class Place { None, Copy, There, Occupied };
        // Equal content is asked before existence, because a document already in place exists too
        // and would otherwise count as occupied.
        const auto placeFor = [&](const QString& name) {
            if (old.path.isEmpty())
                return Place::None;
            const QString document = templateDocumentPath(templateFolder, t.kind, name);
            if (sameContent(old.path, document))
                return Place::There;
            return exists(document) ? Place::Occupied : Place::Copy;
        };
        QString name = t.name;
        Place place = placeFor(name);
        QString why;
        // The first reason that holds is the one reported: the catalogue, then this file, then a
        // foreign document on disk.
        if (const QString key = store::comparableText(name); inCatalogue.contains(key))
            why = QStringLiteral("шаблон с таким названием уже есть в каталоге");
        else if (inFile.contains(key))
            why = QStringLiteral("название повторяет шаблон «%1» (id %2) этого файла")
                      .arg(inFile.value(key).name)
                      .arg(inFile.value(key).id);
        else if (place == Place::Occupied)
            why = QStringLiteral("в папке шаблонов уже есть другой файл «%1»")
                      .arg(templateDocumentPath(templateFolder, t.kind, name));
        if (!why.isEmpty()) {
            if (!options.rename) {
                // Counts the templates left out for a clash alone while renaming is off, so a
                // caller can tell how many another run with renaming may bring over.
                ++plan.renamable;
                leaveOut(why);
                continue;
            }
            // Each name taken is tried once at most: the numbers run out within their count.
            std::optional<QString> free;
            // Numbering starts at 2 and always from the original name: with «Акт» and «Акт (2)»
            // taken, «Акт (3)» is tried next, never «Акт (2) (2)». It stops when a number makes
            // the name unfit as a file name.
            for (int number = 2; !free && isValidFileName(withSuffix(t.name, number)); ++number) {
                const QString candidate = withSuffix(t.name, number);
                if (taken(candidate))
                    continue;
                // place is set anew with each candidate, so that after the loop it belongs to the
                // name chosen and not to the one refused.
                place = placeFor(candidate);
                if (place != Place::Occupied)
                    free = candidate;
            }
            if (!free) {
                leaveOut(why + QStringLiteral(", а название с номером не годится в имя файла"));
                continue;
            }
            name = *free;
            plan.problems << QStringLiteral("%1: %2 — перенесён как «%3»").arg(label, why, name);
        }
        // Reached with a problem only when skipMissing is off: the rows come over and the document
        // does not.
        if (!old.problem.isEmpty())
            plan.problems << QStringLiteral("%1: %2 — перенесён без документа").arg(label, old.problem);

        // Source and document stay empty unless a copy is needed; importPlan takes an empty source
        // to mean rows alone.
        PlannedTemplate planned{t, {}, {}};
        planned.rows.name = name;
        if (place == Place::Copy) {
            planned.source = old.path;
            planned.document = templateDocumentPath(templateFolder, t.kind, name);
            ++plan.copies;
        } else if (place == Place::There) {
            // The right content is already under the right name, so nothing is copied and the
            // change never touches that file.
            ++plan.inPlace;
        }
        // Entered only once the template is sure to come over, under its final name: one that was
        // left out does not block its name for those after it.
        inFile.insert(store::comparableText(name), {name, t.id});
        plan.categories += int(t.categories.size());
        for (const mdb::AccessCategory& category : t.categories)
            plan.fields += int(category.fields.size());
        plan.templates.append(planned);
    }
    if (catalogue.orphanCategories > 0)
        plan.problems << QStringLiteral("Категорий без шаблона: %1 — не перенесены").arg(catalogue.orphanCategories);
    if (catalogue.orphanFields > 0)
        plan.problems << QStringLiteral("Полей без категории: %1 — не перенесены").arg(catalogue.orphanFields);
    return plan;
}

// Any refusal or exception before commit leaves through the destructor of change, which undoes the
// files and rolls back the rows, so a result is returned only for an import that was committed.
ImportResult importPlan(store::TemplateStore& store, const ImportPlan& plan, const std::function<void()>& publish,
                        const QString& committedAt)
{
    ImportResult result;
    // Must stand before the names are read: its constructor takes the write lock, so no other
    // change can add a name between the check and the commit.
    CatalogueChange change(store, plan.templateFolder, committedAt);
    // Inside the write lock: a name that came into the catalogue since the plan ends it all.
    QSet<QString> taken;
    for (const store::TemplateRow& row : store.list_templates(store::TemplateFilter::all()))
        taken.insert(store::comparableText(row.name));
    for (const PlannedTemplate& planned : plan.templates) {
        const mdb::AccessTemplate& t = planned.rows;
        if (taken.contains(store::comparableText(t.name)))
            refuse(QStringLiteral("Шаблон «%1» тем временем появился в каталоге; ничего не перенесено. "
                                  "Перенесите шаблоны снова.")
                       .arg(t.name));
        // The plan's own names join the set, so a plan holding one name twice is refused as well.
        taken.insert(store::comparableText(t.name));
        NewTemplate added{t.name, t.description, t.kind, {}, planned.source};
        for (const mdb::AccessCategory& category : t.categories) {
            // Names and types are appended in step: the type at an index belongs to the field at
            // the same index.
            NewCategory rows{category.name, {}, {}};
            for (const mdb::AccessField& field : category.fields) {
                rows.fields << field.name;
                rows.types << field.type;
            }
            added.categories.append(rows);
            result.fields += int(category.fields.size());
        }
        result.categories += int(t.categories.size());
        ++result.templates;
        // Covers both a template without a document and one whose document is already in place.
        if (planned.source.isEmpty()) {
            change.addTemplate(added);
            continue;
        }
        // The standard set's folder is made for its copies when missing, and goes again with them.
        const QString folder = QFileInfo(planned.document).path();
        // A client document lies in the template folder itself, which needs no making.
        if (folder != plan.templateFolder)
            change.makeFolder(folder);
        requireFolderInside(plan.templateFolder, folder);
        // The place was free when planned but may have been filled since; the file there is kept
        // and the whole import ends.
        if (exists(planned.document))
            refuse(occupiedFileMessage(planned.document));
        change.addTemplate(added);
        change.place(planned.document, [&planned](const QString& path) { copyFileVerbatim(planned.source, path); });
        ++result.copied;
    }
    result.inPlace = plan.inPlace;
    change.commit(publish);
    return result;
}

QString keptAccessCatalogueName()
{
    return QStringLiteral("Vormid_DB (Access).mdb");
}

// Turns the working folder's Access database into a store of the same file name, keeping the
// Access file under another. Until the publish step the Access file is only read, so a failure
// while planning or copying leaves it where it was.
AccessMove moveInAccessCatalogue(const QString& workingFolder, const QString& templateFolder)
{
    const QDir folder(workingFolder);
    const QString database = folder.absoluteFilePath(store::defaultDatabaseName());
    AccessMove moved;
    moved.keptAs = folder.absoluteFilePath(keptAccessCatalogueName());
    // exists follows links and is false for one whose target is gone, hence the separate question
    // about a link.
    if (QFileInfo::exists(moved.keptAs) || QFileInfo(moved.keptAs).isSymLink())
        refuse(QStringLiteral("В рабочей папке уже есть файл «%1»; уберите его, и шаблоны можно будет перенести")
                   .arg(moved.keptAs));
    const mdb::AccessCatalogue old = mdb::readAccessCatalogue(database);
    ImportOptions options;
    options.documentFolder = templateFolder;
    // A clash gets a numbered name instead of costing the template, as the old catalogue is
    // replaced as a whole.
    options.rename = true;

    // Built aside and put in place last, as the sample workspace is.
    const QString building = folder.absoluteFilePath(QLatin1Char('.') + store::defaultDatabaseName() + QStringLiteral(".access"));
    // The journal goes with its database: one left behind would be taken by SQLite as belonging to
    // the next file of that name.
    const auto discardBuilding = [&building] {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
    };
    // Remains of an earlier attempt must go first, because the plan below counts on an empty
    // store.
    discardBuilding();
    try {
        // Declared inside the try block, so it is destroyed before the handler deletes its file.
        store::TemplateStore store(building);
        // Committed once the new catalogue has taken the Access file's name.
        finishChanges(store, templateFolder, database);
        // Planned after finishChanges, so that leftovers of a dead change are not mistaken for
        // documents. Source and target are the same folder here: of two client templates «Акт»
        // sharing one document, the first finds it in place, and the second becomes «Акт (2)» with
        // a copy of it.
        moved.plan = planImport({}, old, templateFolder, options);
        moved.result = importPlan(store, moved.plan, [&] {
            // The Access file must step aside first, since the new store takes its very name.
            if (!moveNoReplace(database, moved.keptAs))
                refuse(QStringLiteral("В рабочей папке уже есть файл «%1»").arg(moved.keptAs));
            try {
                store.moveTo(database);
            } catch (...) {
                // The store did not get the name, so the Access file gets it back; rethrowing then
                // makes commit undo the change.
                moveNoReplace(moved.keptAs, database);
                throw;
            }
            syncFolder(workingFolder);
        }, database);
    } catch (...) {
        discardBuilding();
        throw;
    }
    return moved;
}

namespace {

QString summary(const QString& lead, int templates, int categories, int fields, const QString& documents)
{
    return QStringLiteral("%1 шаблонов: %2, категорий: %3, полей: %4. %5")
        .arg(lead)
        .arg(templates)
        .arg(categories)
        .arg(fields)
        .arg(documents);
}

} // namespace

// Tells what was done, from counts kept while the change ran; inPlace alone is carried over from
// the plan.
QString importSummary(const ImportResult& result)
{
    QString documents = QStringLiteral("Скопировано документов: %1.").arg(result.copied);
    if (result.inPlace > 0)
        documents += QStringLiteral(" Уже были в папке шаблонов: %1.").arg(result.inPlace);
    return summary(QStringLiteral("Перенесено"), result.templates, result.categories, result.fields, documents);
}

// Tells what would be done, before anything is written. Templates left out are not mentioned; they
// stand in the plan's leftOut and problems.
QString planSummary(const ImportPlan& plan)
{
    QString documents = QStringLiteral("Будет скопировано документов: %1.").arg(plan.copies);
    if (plan.inPlace > 0)
        documents += QStringLiteral(" Уже есть в папке шаблонов: %1.").arg(plan.inPlace);
    return summary(QStringLiteral("Будет перенесено"), int(plan.templates.size()), plan.categories, plan.fields,
                   documents);
}

} // namespace vormid::templates
