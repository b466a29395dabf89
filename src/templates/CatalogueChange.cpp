#include "templates/CatalogueChange.h"

#include "package/AtomicFile.h"
#include "templates/CrashPoints.h"
#include "templates/FileSteps.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/Trash.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <set>

namespace vormid::templates {

using Rows = CatalogueChange::Rows;

struct CatalogueChange::Step
{
    enum class Kind { Place, Replace, Rename, Respell, Retire, Trash };
    Kind kind = Kind::Place;
    QString document;      // the document; of a rename, its old name
    QString target;        // of a rename: the new name
    QString pending;       // of a placing or a replacing: the pending name
    FileIdentity identity; // the pending file of a placing, else the document as planned
    TrashEntry entry;      // of a trashing
    bool moveLater = false; // a placing on a file system without hard links
};

using Step = CatalogueChange::Step;

namespace {

// A step on document, which is there as it stands now unless the step writes it.
Step stepOn(Step::Kind kind, const QString& document)
{
    Step step;
    step.kind = kind;
    step.document = document;
    if (kind != Step::Kind::Place && kind != Step::Kind::Replace)
        step.identity = identify(document);
    return step;
}

// A record is small; anything much larger in its place is not one.
constexpr qint64 kRecordLimit = 64 * 1024 * 1024;
// The folders a change writes in keep the permissions the umask leaves.
constexpr unsigned kFolderMode = 0777;

const char* const kStepNames[] = {"place", "replace", "rename", "respell", "retire", "trash"};

// ---------------------------------------------------------------- names

QString catalogueTag(const QString& catalogue)
{
    return QString::fromLatin1(QCryptographicHash::hash(catalogue.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

QString newChangeId(const QString& catalogue)
{
    return catalogueTag(catalogue) + QLatin1Char('-')
        + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

QString recordPath(const QString& folder, const QString& id)
{
    return joinPath({folder, QStringLiteral(".vormid-%1.change").arg(id)});
}

const QRegularExpression& recordPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.vormid-([0-9a-f]{8}-[0-9a-f]{16})\\.change$"));
    return pattern;
}

const QRegularExpression& pendingPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.(.+\\.docx)\\.([0-9a-f]{8}-[0-9a-f]{16})\\.(adding|editing)$"));
    return pattern;
}

// What an older version of the program left: ".<file>.adding", ".editing", ".previous".
const QRegularExpression& olderPendingPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+\\.docx)\\.(adding|editing|previous)$"));
    return pattern;
}

// The two folders documents lie in: the template folder and its standard set.
QStringList documentFolders(const QString& templateFolder)
{
    return {templateFolder, standardPackage(templateFolder)};
}

QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// ---------------------------------------------------------------- the rows of a template

Rows rowsOf(store::TemplateStore& store, qint64 key)
{
    Rows rows;
    const std::optional<store::TemplateRecord> found = store.find_template(key);
    if (!found)
        return rows;
    rows.there = true;
    rows.name = found->name;
    rows.description = found->description;
    rows.kind = found->kind;
    for (const store::CategoryRow& category : store.list_categories_of(key))
        rows.categoryKeys << QString::number(category.id);
    return rows;
}

QJsonValue toJson(const Rows& rows)
{
    if (!rows.there)
        return QJsonValue::Null;
    return QJsonObject{{"name", rows.name},
                       {"description", rows.description},
                       {"kind", rows.kind},
                       {"categories", QJsonArray::fromStringList(rows.categoryKeys)}};
}

Rows rowsFromJson(const QJsonValue& value)
{
    Rows rows;
    if (!value.isObject())
        return rows;
    const QJsonObject object = value.toObject();
    rows.there = true;
    rows.name = object.value("name").toString();
    rows.description = object.value("description").toString();
    rows.kind = object.value("kind").toString();
    for (const QJsonValue& key : object.value("categories").toArray())
        rows.categoryKeys << key.toString();
    return rows;
}

// ---------------------------------------------------------------- the record

QJsonObject toJson(const FileIdentity& identity)
{
    if (!identity.there)
        return {};
    return QJsonObject{{"inode", QString::number(identity.inode)},
                       {"size", QString::number(identity.size)},
                       {"modified", QString::number(identity.modifiedNs)}};
}

FileIdentity identityFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    FileIdentity identity;
    identity.there = object.contains("inode");
    identity.inode = object.value("inode").toString().toULongLong();
    identity.size = object.value("size").toString().toLongLong();
    identity.modifiedNs = object.value("modified").toString().toLongLong();
    return identity;
}

// A path of the change's folders as the record holds it: from the template folder.
QString relative(const QString& folder, const QString& path)
{
    return path.isEmpty() ? QString()
                          : QDir(QFileInfo(folder).absoluteFilePath()).relativeFilePath(QFileInfo(path).absoluteFilePath());
}

// A path the record names, back: only a file directly in one of the two document folders. A
// record is a file in a shared folder like any other, and never leads a step elsewhere.
QString documentPathOf(const QString& folder, const QString& text)
{
    if (text.isEmpty())
        return {};
    const QString fileName = QFileInfo(text).fileName();
    const QString subfolder = QFileInfo(text).path();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || (subfolder != QLatin1String(".") && subfolder != standardPackageFolder()))
        throw std::runtime_error("a step outside the template folder");
    return joinPath({subfolder == QLatin1String(".") ? folder : standardPackage(folder), fileName});
}

struct Record
{
    QString catalogue;
    std::map<qint64, std::pair<Rows, Rows>> templates;
    std::vector<Step> steps;
};

QByteArray recordBytes(const QString& folder, const Record& record)
{
    QJsonArray templates;
    for (const auto& [key, rows] : record.templates)
        templates.append(QJsonObject{{"key", QString::number(key)}, {"before", toJson(rows.first)}, {"after", toJson(rows.second)}});
    QJsonArray steps;
    for (const Step& step : record.steps) {
        QJsonObject object{{"step", QLatin1String(kStepNames[int(step.kind)])},
                           {"document", relative(folder, step.document)},
                           {"target", relative(folder, step.target)},
                           {"pending", relative(folder, step.pending)},
                           {"identity", toJson(step.identity)}};
        if (step.kind == Step::Kind::Trash)
            object.insert("trash", QJsonObject{{"folder", step.entry.trash},
                                               {"name", step.entry.name},
                                               {"info", QString::fromUtf8(step.entry.info)},
                                               {"original", step.entry.original}});
        steps.append(object);
    }
    return QJsonDocument(QJsonObject{{"catalogue", record.catalogue}, {"templates", templates}, {"steps", steps}})
        .toJson(QJsonDocument::Indented);
}

// The record of a change, read back; nothing when it cannot be read as one.
std::optional<Record> readRecord(const QString& folder, const QString& path)
{
    const QJsonDocument document = QJsonDocument::fromJson(readSmallFile(path, kRecordLimit));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Record record;
    record.catalogue = object.value("catalogue").toString();
    try {
        for (const QJsonValue& value : object.value("templates").toArray()) {
            const QJsonObject entry = value.toObject();
            record.templates[entry.value("key").toString().toLongLong()] = {rowsFromJson(entry.value("before")),
                                                                              rowsFromJson(entry.value("after"))};
        }
        for (const QJsonValue& value : object.value("steps").toArray()) {
            const QJsonObject entry = value.toObject();
            Step step;
            const QString name = entry.value("step").toString();
            const auto* found = std::find_if(std::begin(kStepNames), std::end(kStepNames),
                                             [&name](const char* known) { return name == QLatin1String(known); });
            if (found == std::end(kStepNames))
                return std::nullopt;
            step.kind = Step::Kind(found - std::begin(kStepNames));
            step.document = documentPathOf(folder, entry.value("document").toString());
            step.target = documentPathOf(folder, entry.value("target").toString());
            step.pending = documentPathOf(folder, entry.value("pending").toString());
            step.identity = identityFromJson(entry.value("identity"));
            const QJsonObject trash = entry.value("trash").toObject();
            step.entry = {trash.value("folder").toString(), QFileInfo(trash.value("name").toString()).fileName(),
                          trash.value("info").toString().toUtf8(), trash.value("original").toString()};
            // A trash, and nothing else, is where a trashing undone takes a file away.
            if (step.kind == Step::Kind::Trash
                && (QFileInfo(step.entry.trash).fileName() != QLatin1String("Trash") || step.entry.name.isEmpty()))
                return std::nullopt;
            record.steps.push_back(step);
        }
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    return record;
}

// ---------------------------------------------------------------- finishing and undoing a step

// Each is done at most once whoever comes first, the change's own writer or a recovery; each
// says whether nothing of it is left to do. None throws.

bool finishStep(const Step& step) noexcept
{
    switch (step.kind) {
    case Step::Kind::Place:
        if (!identifyQuietly(step.pending).there)
            return true;
        // Moved into place without its second name, should the move not have been made.
        if (!identifyQuietly(step.document).there && !moveNoReplaceQuietly(step.pending, step.document))
            return false;
        return removeFileQuietly(step.pending);
    case Step::Kind::Replace:
        return !identifyQuietly(step.pending).there || moveReplacingQuietly(step.pending, step.document);
    case Step::Kind::Rename:
        if (sameFile(step.document, step.target))
            return removeFileQuietly(step.document);
        return true;
    case Step::Kind::Respell:
        if (sameFile(step.document, step.target))
            return moveReplacingQuietly(step.document, step.target);
        return true;
    case Step::Kind::Retire:
    case Step::Kind::Trash:
        if (stillTheFile(step.document, step.identity))
            return removeFileQuietly(step.document);
        return true;
    }
    return false;
}

bool undoStep(const Step& step) noexcept
{
    switch (step.kind) {
    case Step::Kind::Place:
        if (identifyQuietly(step.pending).there) {
            if (sameFile(step.pending, step.document) && !removeFileQuietly(step.document))
                return false;
            return removeFileQuietly(step.pending);
        }
        // Moved into place on a file system without hard links.
        if (stillTheFile(step.document, step.identity))
            return removeFileQuietly(step.document);
        return true;
    case Step::Kind::Replace:
        return removeFileQuietly(step.pending);
    case Step::Kind::Rename:
        if (identifyQuietly(step.document).there)
            return !sameFile(step.document, step.target) || removeFileQuietly(step.target);
        // Moved on a file system without hard links: back to its old name.
        return !stillTheFile(step.target, step.identity) || moveNoReplaceQuietly(step.target, step.document);
    case Step::Kind::Respell:
    case Step::Kind::Retire:
        return true;
    case Step::Kind::Trash:
        return removeTrashEntryQuietly(step.entry);
    }
    return false;
}

void syncFoldersOf(const std::vector<Step>& steps)
{
    std::set<QString> folders;
    for (const Step& step : steps) {
        for (const QString& path : {step.document, step.target})
            if (!path.isEmpty())
                folders.insert(QFileInfo(path).path());
    }
    for (const QString& folder : folders) {
        try {
            syncFolder(folder);
        } catch (const std::exception&) {
            // A folder that went meanwhile has nothing to keep.
        }
    }
}

// Finishes or undoes every step; whether nothing is left to do. Its names are on disk when it
// returns: only then may the record go, since a pending name that came back after a crash
// without its record would be taken for a dead change's.
bool settleSteps(const std::vector<Step>& steps, bool finish) noexcept
{
    bool settled = true;
    if (finish) {
        for (const Step& step : steps)
            settled = finishStep(step) && settled;
    } else {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            settled = undoStep(*it) && settled;
    }
    syncFoldersOf(steps);
    return settled;
}

void dropRecord(const QString& record) noexcept
{
    if (record.isEmpty() || !removeFileQuietly(record))
        return;
    try {
        syncFolder(QFileInfo(record).path());
    } catch (const std::exception&) {
    }
}

void settle(const std::vector<Step>& steps, bool finish, const QString& record) noexcept
{
    if (settleSteps(steps, finish))
        dropRecord(record);
}

// ---------------------------------------------------------------- recovery

// Either: the change changes no row (a document anew, the rest as it was), and both ends agree
// with the rows.
enum class Verdict { Committed, Undone, Unknown, Either };

// Whether the change of the record was committed, as the rows of its templates say: one
// template that it changes is enough, its rows changing with the others' in one transaction.
Verdict verdictOf(store::TemplateStore& store, const Record& record)
{
    for (const auto& [key, rows] : record.templates) {
        if (rows.first == rows.second)
            continue;
        const Rows now = rowsOf(store, key);
        if (now == rows.second)
            return Verdict::Committed;
        if (now == rows.first)
            return Verdict::Undone;
        return Verdict::Unknown;
    }
    return Verdict::Either;
}

// What an older version of the program left beside a document, by its rules: a new
// document's second name (".adding"), new content (".editing"), the former document
// (".previous").
void clearOlderLeftover(store::TemplateStore& store, const QString& pending, const QString& document,
                        const QString& what) noexcept
{
    try {
        if (what == QLatin1String("editing")) {
            removeFileQuietly(pending);
        } else if (what == QLatin1String("adding")) {
            const QString name = QFileInfo(document).completeBaseName();
            // A document that is one file with it and has no template was never one's.
            if (sameFile(pending, document) && !store.template_exists(name))
                removeFileQuietly(document);
            removeFileQuietly(pending);
        } else if (sameFile(pending, document)) {
            removeFileQuietly(pending);
        } else if (!identifyQuietly(document).there) {
            moveNoReplaceQuietly(pending, document);
        } else {
            // Whether the content that replaced it was committed is not known: the former
            // document goes to the trash, where the user finds it.
            TrashEntry entry = chooseTrashEntry(document);
            if (reserveTrashEntry(entry)) {
                fillTrashEntry(entry, pending);
                removeFileQuietly(pending);
            }
        }
    } catch (const std::exception&) {
        // Best effort: what stays is cleared next time.
    }
}

struct Found
{
    QStringList records; // the records of this catalogue's changes
    QStringList pending; // their pending files
    QStringList older;   // what an older version left
    bool any() const { return !records.isEmpty() || !pending.isEmpty() || !older.isEmpty(); }
};

Found lookForLeftovers(const QString& templateFolder, const QString& tag)
{
    Found found;
    if (templateFolder.isEmpty())
        return found;
    for (const QString& name : hiddenFiles(templateFolder)) {
        const QRegularExpressionMatch match = recordPattern().match(name);
        if (match.hasMatch() && match.captured(1).startsWith(tag))
            found.records << joinPath({templateFolder, name});
    }
    for (const QString& folder : documentFolders(templateFolder)) {
        for (const QString& name : hiddenFiles(folder)) {
            const QRegularExpressionMatch match = pendingPattern().match(name);
            if (match.hasMatch()) {
                if (match.captured(2).startsWith(tag))
                    found.pending << joinPath({folder, name});
            } else if (olderPendingPattern().match(name).hasMatch()) {
                found.older << joinPath({folder, name});
            }
        }
    }
    return found;
}

// Under the write lock: finishes or undoes every change of catalogue that left something in
// templateFolder.
void recover(store::TemplateStore& store, const QString& templateFolder, const QString& catalogue, const Found& found)
{
    std::set<QString> recorded; // changes with a record, finished or not
    for (const QString& path : found.records) {
        const QString id = recordPattern().match(QFileInfo(path).fileName()).captured(1);
        recorded.insert(id);
        const std::optional<Record> record = readRecord(templateFolder, path);
        if (!record || record->catalogue != catalogue)
            continue;
        // A dead change that changes no row is finished: it did what it was asked to.
        const Verdict verdict = verdictOf(store, *record);
        if (verdict != Verdict::Unknown)
            settle(record->steps, verdict != Verdict::Undone, path);
    }
    // Pending files without a record: their change died before its commit.
    for (const QString& path : found.pending) {
        const QRegularExpressionMatch match = pendingPattern().match(QFileInfo(path).fileName());
        if (recorded.count(match.captured(2)) > 0)
            continue;
        Step step;
        step.kind = match.captured(3) == QLatin1String("adding") ? Step::Kind::Place : Step::Kind::Replace;
        step.pending = path;
        step.document = joinPath({QFileInfo(path).path(), match.captured(1)});
        undoStep(step);
    }
    for (const QString& path : found.older) {
        const QRegularExpressionMatch match = olderPendingPattern().match(QFileInfo(path).fileName());
        clearOlderLeftover(store, path, joinPath({QFileInfo(path).path(), match.captured(1)}), match.captured(2));
    }
}

QString identityOf(store::TemplateStore& store, const QString& committedAt)
{
    if (committedAt.isEmpty())
        return store.catalogueIdentity();
    return store::TemplateStore(store::StoreLocation::file(committedAt)).catalogueIdentity();
}

} // namespace

// ---------------------------------------------------------------- the change

CatalogueChange::CatalogueChange(store::TemplateStore& store, const QString& templateFolder, const QString& committedAt)
    : m_store(store)
    , m_folder(templateFolder)
{
    if (!m_folder.isEmpty()) {
        m_catalogue = identityOf(store, committedAt);
        m_id = newChangeId(m_catalogue);
    }
    m_transaction.emplace(store);
    if (!m_folder.isEmpty())
        recover(m_store, m_folder, m_catalogue, lookForLeftovers(m_folder, catalogueTag(m_catalogue)));
}

CatalogueChange::~CatalogueChange()
{
    if (!m_committed)
        undo();
}

void CatalogueChange::undo() noexcept
{
    settle(m_steps, false, m_recorded ? recordPath(m_folder, m_id) : QString());
    m_steps.clear();
    for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it)
        removeEmptyFolderQuietly(*it);
    m_madeFolders.clear();
}

// ---------------------------------------------------------------- rows


void CatalogueChange::touch(qint64 key)
{
    if (m_templates.count(key) == 0) {
        const Rows rows = rowsOf(m_store, key);
        m_templates[key] = {rows, rows};
    }
}

void CatalogueChange::addFields(qint64 categoryKey, const NewCategory& category)
{
    Q_ASSERT(category.types.isEmpty() || category.types.size() == category.fields.size());
    for (qsizetype i = 0; i < category.fields.size(); ++i) {
        if (category.types.isEmpty())
            m_store.add_field(categoryKey, category.fields.at(i));
        else
            m_store.add_field_of_type(categoryKey, category.fields.at(i), category.types.at(i));
    }
    if (category.repeating)
        m_store.mark_repeating(categoryKey);
}

qint64 CatalogueChange::addTemplate(const NewTemplate& added)
{
    const qint64 key = m_store.add_template_of_kind(added.name, added.description, added.kind);
    Rows after{true, added.name, added.description, added.kind, {}};
    for (const NewCategory& category : added.categories) {
        const qint64 categoryKey = m_store.add_category(key, category.name);
        after.categoryKeys << QString::number(categoryKey);
        addFields(categoryKey, category);
    }
    m_templates[key] = {Rows(), after};
    return key;
}

void CatalogueChange::updateTemplate(qint64 key, const QString& name, const QString& description,
                                     const QList<NewCategory>* categories)
{
    touch(key);
    Rows& after = m_templates[key].second;
    m_store.update_template(key, name, description);
    after.name = name;
    after.description = description;
    if (!categories)
        return;
    m_store.remove_categories(key);
    after.categoryKeys.clear();
    for (const NewCategory& category : *categories) {
        const qint64 categoryKey = m_store.add_category(key, category.name);
        after.categoryKeys << QString::number(categoryKey);
        addFields(categoryKey, category);
    }
}

void CatalogueChange::renameTemplates(const QString& oldName, const QString& newName)
{
    const QList<qint64> keys = m_store.template_keys(oldName);
    for (const qint64 key : keys)
        touch(key);
    m_store.rename_template(oldName, newName);
    for (const qint64 key : keys)
        m_templates[key].second.name = newName;
}

void CatalogueChange::removeTemplate(qint64 key)
{
    touch(key);
    m_store.remove_template(key);
    m_templates[key].second = Rows();
}

// ---------------------------------------------------------------- file steps

QString CatalogueChange::pendingName(const QString& document, const char* step) const
{
    const QFileInfo info(document);
    return joinPath({info.path(), QStringLiteral(".%1.%2.%3").arg(info.fileName(), m_id, QLatin1String(step))});
}

void CatalogueChange::stage(Step step)
{
    Q_ASSERT(!m_folder.isEmpty() && !m_recorded);
    m_steps.push_back(std::move(step));
}

void CatalogueChange::makeFolder(const QString& folder)
{
    if (createFolder(folder, kFolderMode))
        m_madeFolders.push_back(folder);
}

CatalogueChange::Step& CatalogueChange::writePending(Step step, const char* name, const DocumentWriter& write)
{
    step.pending = pendingName(step.document, name);
    crashPoint("rows");
    // Staged first: whatever the writing leaves goes again with the change.
    stage(std::move(step));
    Step& staged = m_steps.back();
    write(staged.pending);
    staged.identity = identify(staged.pending);
    if (!staged.identity.regular)
        refuse(QStringLiteral("Не удалось записать файл «%1»").arg(staged.pending));
    return staged;
}

void CatalogueChange::place(const QString& document, const DocumentWriter& write)
{
    Step& staged = writePending(stepOn(Step::Kind::Place, document), "adding", write);
    switch (linkNoReplace(staged.pending, document)) {
    case Linked::Yes:
        break;
    case Linked::Taken:
        refuse(occupiedFileMessage(document));
    case Linked::NoHardLinks:
        if (exists(document))
            refuse(occupiedFileMessage(document));
        staged.moveLater = true;
        break;
    }
}

void CatalogueChange::replace(const QString& document, const DocumentWriter& write)
{
    writePending(stepOn(Step::Kind::Replace, document), "editing", write);
}

void CatalogueChange::rename(const QString& from, const QString& to)
{
    if (!sameFile(from, to) && exists(to))
        refuse(renameOccupiedMessage(to));
    Step step = stepOn(sameNameInOtherCase(from, to) ? Step::Kind::Respell : Step::Kind::Rename, from);
    step.target = to;
    stage(step);
}

void CatalogueChange::retire(const QString& document)
{
    stage(stepOn(Step::Kind::Retire, document));
}

void CatalogueChange::trash(const QString& document)
{
    Step step = stepOn(Step::Kind::Trash, document);
    step.entry = chooseTrashEntry(document);
    stage(step);
}

// The steps whose undoing needs the record: made once it is on disk.
void CatalogueChange::takeStepsAfterRecord()
{
    for (Step& step : m_steps) {
        switch (step.kind) {
        case Step::Kind::Place:
            if (step.moveLater && !moveNoReplace(step.pending, step.document))
                refuse(occupiedFileMessage(step.document));
            break;
        case Step::Kind::Rename:
            switch (linkNoReplace(step.document, step.target)) {
            case Linked::Yes:
                break;
            case Linked::Taken:
                if (!sameFile(step.document, step.target))
                    refuse(renameOccupiedMessage(step.target));
                break;
            case Linked::NoHardLinks:
                if (!moveNoReplace(step.document, step.target))
                    refuse(renameOccupiedMessage(step.target));
                break;
            }
            break;
        case Step::Kind::Trash:
            if (!reserveTrashEntry(step.entry))
                refuse(QStringLiteral("Не удалось переместить документ «%1» в корзину: имя «%2» в ней только что "
                                      "заняли; попробуйте ещё раз")
                           .arg(step.document, step.entry.name));
            crashPoint("reserved");
            fillTrashEntry(step.entry, step.document);
            break;
        case Step::Kind::Replace:
        case Step::Kind::Respell:
        case Step::Kind::Retire:
            break;
        }
    }
}

void CatalogueChange::writeRecord()
{
    const Record record{m_catalogue, m_templates, m_steps};
    const QByteArray bytes = recordBytes(m_folder, record);
    m_recorded = true; // from here on its removal belongs to undoing
    try {
        package::AtomicFile::writeFile(toFsPath(recordPath(m_folder, m_id)), bytes.constData(), std::size_t(bytes.size()));
    } catch (const std::exception& e) {
        refuse(QStringLiteral("Не удалось записать файл «%1»: %2").arg(recordPath(m_folder, m_id), QString::fromUtf8(e.what())));
    }
    crashPoint("recorded");
}

void CatalogueChange::commit(const std::function<void()>& publish)
{
    Q_ASSERT(!m_committed);
    if (!m_steps.empty()) {
        writeRecord();
        takeStepsAfterRecord();
        syncFoldersOf(m_steps);
    }
    crashPoint("placed");
    try {
        m_transaction->commit();
    } catch (...) {
        m_transaction.reset();
        if (!m_recorded)
            throw;
        // Perhaps committed after all (a server whose answer was lost): the rows tell, once the
        // store can be asked again, as for a change that died here.
        Verdict verdict = Verdict::Unknown;
        try {
            store::TemplateStore::Transaction lock(m_store);
            verdict = verdictOf(m_store, Record{m_catalogue, m_templates, m_steps});
            // Nothing in the rows to tell: the commit failed, as the store said.
            if (verdict == Verdict::Either)
                verdict = Verdict::Undone;
            if (verdict == Verdict::Undone)
                settle(m_steps, false, recordPath(m_folder, m_id));
            lock.commit();
        } catch (const std::exception&) {
        }
        if (verdict == Verdict::Undone) {
            m_steps.clear();
            throw;
        }
        if (verdict == Verdict::Unknown) {
            m_committed = true; // left for the next change to finish or undo
            throw;
        }
        // Committed: on as if the answer had come.
    }
    m_transaction.reset();
    crashPoint("committed");
    if (publish) {
        try {
            publish();
        } catch (...) {
            undo();
            throw;
        }
    }
    m_committed = true;
    if (m_steps.empty())
        return;
    // Finished here, or else by the next change.
    if (!settleSteps(m_steps, true))
        return;
    crashPoint("published");
    dropRecord(recordPath(m_folder, m_id));
}

QStringList CatalogueChange::trashedFiles() const
{
    QStringList files;
    for (const Step& step : m_steps) {
        if (step.kind == Step::Kind::Trash)
            files << step.entry.file();
    }
    return files;
}

void finishChanges(store::TemplateStore& store, const QString& templateFolder, const QString& committedAt)
{
    if (templateFolder.isEmpty() || !QFileInfo(templateFolder).isDir())
        return;
    // Only what looks like a change's leftovers makes the store be asked.
    const Found candidates = lookForLeftovers(templateFolder, QString());
    if (!candidates.any())
        return;
    const QString catalogue = identityOf(store, committedAt);
    store::TemplateStore::Transaction lock(store);
    recover(store, templateFolder, catalogue, lookForLeftovers(templateFolder, catalogueTag(catalogue)));
    lock.commit();
}

} // namespace vormid::templates
