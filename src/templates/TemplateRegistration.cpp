#include "templates/TemplateRegistration.h"

#include "base/QtReason.h"
#include "docx/WordApplication.h"
#include "store/TemplateStore.h"
#include "templates/CrashPoints.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/TemplateAddition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>

#include <unistd.h>

namespace vormid::templates {

void copyFileVerbatim(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(source, base::fileReason(in)));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        refuse(QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, base::fileReason(out)));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            refuse(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(source, base::fileReason(in)));
        if (got == 0)
            break;
        if (out.write(buffer, got) != got || !out.flush())
            refuse(QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, base::fileReason(out)));
        crashPoint("writing");
    }
    if (::fsync(out.handle()) != 0)
        refuse(QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, base::systemReasonText(errno)));
    out.close();
    crashPoint("written");
}

void writeSource(const QString& source, const QString& target, SourceCopy copy)
{
    if (copy == SourceCopy::Verbatim) {
        copyFileVerbatim(source, target);
        return;
    }
    engine::WordApplication word;
    word.open(toFsPath(source));
    word.saveAs(toFsPath(target));
    word.quit();
}

QString registerTemplate(store::TemplateStore& store, const QString& templateFolder, const NewTemplate& added,
                         SourceCopy copy)
{
    // The name becomes the document's file name: checked before anything else.
    checkedFileName(added.name);
    if (templateFolder.isEmpty())
        refuse(noTemplateFolderMessage());
    // A copy made byte for byte is of a document the engine has read, as a saved one is: a
    // file that is no Word document never becomes a template's document.
    if (copy == SourceCopy::Verbatim) {
        engine::WordApplication word;
        word.open(toFsPath(added.sourceDocument));
    }
    const QString folder = templateDocumentFolder(templateFolder, added.kind);
    const QString document = templateDocumentPath(templateFolder, added.kind, added.name);
    const bool folderExisted = folder == templateFolder || QFileInfo(folder).isDir();
    if (!folderExisted && !QDir(templateFolder).mkdir(standardPackageFolder()))
        refuse(QStringLiteral("Не удалось создать папку «%1»").arg(folder));
    try {
        requireFolderInside(templateFolder, folder);
        // Rows and document together or not at all; a refusal (a taken name, somebody's file in
        // the way) throws its message before anything is stored.
        TemplateAddition adding(store);
        adding.reserve(added.name, document);
        adding.addRows(added);
        crashPoint("rows");
        adding.place(document, [&added, copy](const QString& path) { writeSource(added.sourceDocument, path, copy); });
        crashPoint("placed");
        // Nothing to publish: the hook marks the step between the commit and the end.
        adding.commit([] { crashPoint("committed"); });
    } catch (...) {
        // The rows and the copy went with the addition; a folder made for it goes here.
        if (!folderExisted)
            QDir().rmdir(folder);
        throw;
    }
    return document;
}

} // namespace vormid::templates
