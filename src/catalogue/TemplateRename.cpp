/*
 * Renames a template in the store together with its .docx under the template folder. The new name
 * is checked first, then the file is renamed and the store row last, so that a refusal by the
 * store can be undone by renaming the file back. Without a template folder or a file, just the row
 * changes. Errors leave as exceptions whose text is meant for the user.
 */
#include "TemplateRename.h"

#include "TemplateStore.h"
#include "app/NameRules.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace vormid::catalogue {

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// On a file system that ignores case, the two names of a case-only rename are one file.
bool sameFile(const QString& a, const QString& b)
{
    // With an error code passed in, a path that cannot be examined does not throw: the answer is
    // false and the two count as different files.
    std::error_code error;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), error);
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, although the link still occupies the
    // name.
    return info.exists() || info.isSymLink();
}

} // namespace

QString templateDocumentPath(const QString& templateFolder, const QString& kind, const QString& name)
{
    const QString file = app::checkedFileName(name) + QStringLiteral(".docx");
    if (kind == store::clientKind())
        return app::joinPath({templateFolder, file});
    return app::joinPath({templateFolder, QStringLiteral("Стандартный пакет"), file});
}

void renameTemplate(store::TemplateStore& store, const QString& templateFolder, const QString& oldName,
                    const QString& newName)
{
    if (newName == oldName)
        return;
    if (!app::isValidFileName(newName))
        fail(app::invalidNameMessage());
    // A name that the store compares equal to the old one (letter case, normalisation) is
    // the same template's.
    const bool sameName = store::comparableText(newName) == store::comparableText(oldName);
    if (!sameName && store.template_exists(newName))
        fail(app::duplicateNameMessage());

    // Without a template folder there is no file of the template to rename.
    QString oldFile;
    QString newFile;
    if (!templateFolder.isEmpty()) {
        const QString kind = store.get_template_kind(oldName);
        oldFile = templateDocumentPath(templateFolder, kind, oldName);
        newFile = templateDocumentPath(templateFolder, kind, newName);
    }
    if (oldFile.isEmpty() || !exists(oldFile)) {
        store.rename_template(oldName, newName);
        return;
    }

    app::requireFolderInside(templateFolder, QFileInfo(newFile).absolutePath());
    // Renaming «Act» to «act» where case is ignored finds the new path present, but it is the old
    // file, so the rename goes on.
    if (exists(newFile) && !sameFile(oldFile, newFile))
        fail(QStringLiteral("Не удалось переименовать шаблон: файл «%1» уже существует").arg(newFile));
    QFile file(oldFile);
    if (!file.rename(newFile))
        fail(QStringLiteral("Не удалось переименовать файл «%1» в «%2»: %3")
                 .arg(oldFile, newFile, file.errorString()));
    // The file already bears the new name here. If the store throws, the file gets its old name
    // back and the same exception goes on; if that fails too, the message joins both errors.
    try {
        store.rename_template(oldName, newName);
    } catch (const std::exception& error) {
        QFile renamed(newFile);
        if (!renamed.rename(oldFile))
            fail(QStringLiteral("%1\nФайл шаблона остался под новым именем «%2»: %3")
                     .arg(QString::fromUtf8(error.what()), newFile, renamed.errorString()));
        throw;
    }
}

} // namespace vormid::catalogue
