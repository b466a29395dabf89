#include "templates/TemplateRename.h"

#include "base/QtReason.h"
#include "store/TemplateStore.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace vormid::templates {

namespace {

// On a file system that ignores case, the two names of a case-only rename are one file.
bool sameFile(const QString& a, const QString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(toFsPath(a), toFsPath(b), error);
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

void renameTemplate(store::TemplateStore& store, const QString& templateFolder, const QString& oldName,
                    const QString& newName)
{
    if (newName == oldName)
        return;
    if (!isValidFileName(newName))
        refuse(invalidNameMessage());
    // A name that the store compares equal to the old one (letter case, normalisation) is
    // the same template's.
    const bool sameName = store::comparableText(newName) == store::comparableText(oldName);
    // From the check to the commit under the store's write lock: a name found free stays so.
    store::TemplateStore::Transaction transaction(store);
    if (!sameName && store.template_exists(newName))
        refuse(duplicateNameMessage());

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
        transaction.commit();
        return;
    }

    requireFolderInside(templateFolder, QFileInfo(newFile).absolutePath());
    if (exists(newFile) && !sameFile(oldFile, newFile))
        refuse(QStringLiteral("Не удалось переименовать шаблон: файл «%1» уже существует").arg(newFile));
    QFile file(oldFile);
    if (!file.rename(newFile))
        refuse(QStringLiteral("Не удалось переименовать файл «%1» в «%2»: %3")
                 .arg(oldFile, newFile, base::fileReason(file)));
    try {
        store.rename_template(oldName, newName);
        transaction.commit();
    } catch (const std::exception& error) {
        QFile renamed(newFile);
        if (!renamed.rename(oldFile))
            refuse(base::beforeDetail(QString::fromUtf8(error.what()),
                                      QStringLiteral("\nФайл шаблона остался под новым именем «%1»: %2")
                                          .arg(newFile, base::fileReason(renamed))));
        throw;
    }
}

} // namespace vormid::templates
