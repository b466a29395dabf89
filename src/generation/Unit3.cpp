/*
 * Turns template and document names into the paths used for copying and filling, and gives the
 * anchors their text. Names are checked before they are joined into a path, so an invalid one
 * throws before anything touches the disk. The path builders only compute strings; folders are
 * created separately by makeFolder.
 */
#include "Unit3.h"

#include "docx/WordApplication.h"
#include "app/NameRules.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace vormid::generation {

// Both strings are handed to the engine as UTF-8, which is what toStdString produces.
void poisk_word(engine::WordApplication& ww, const QString& searchstr, const QString& replacestr)
{
    ww.replaceAll(searchstr.toStdString(), replacestr.toStdString());
}

// The closing bracket keeps numbers apart: the text for 1, "<q1>", does not occur inside "<q12>".
QString anchorText(int k)
{
    return QStringLiteral("<q%1>").arg(k);
}

StandardCopyPaths standardCopyPaths(const QString& templateFolder, const QString& documentFolder,
                                    const QString& templateName)
{
    const QString& name = app::checkedFileName(templateName);
    StandardCopyPaths paths;
    paths.source = app::joinPath({templateFolder, standardPackageFolder(), name + QStringLiteral(".docx")});
    paths.targetFolder = app::joinPath({documentFolder, standardPackageFolder()});
    paths.target = app::joinPath({paths.targetFolder, QStringLiteral("Время ") + name + QStringLiteral(".docx")});
    return paths;
}

FillingPaths fillingPaths(const QString& templateFolder, const QString& documentFolder,
                          const QString& templateName, const QString& documentName)
{
    const QString& name = app::checkedFileName(templateName);
    const QString& document = app::checkedFileName(documentName);
    FillingPaths paths;
    paths.templateDocument = app::joinPath({templateFolder, name + QStringLiteral(".docx")});
    paths.outputFolder = app::joinPath({documentFolder, name});
    paths.outputDocument = app::joinPath({paths.outputFolder, document + QStringLiteral(".docx")});
    return paths;
}

// encodeName gives the bytes in the encoding Qt uses for file names, and fromFsPath reverses it
// with decodeName. Both directions assume that the native path is made of char, as on POSIX
// systems.
std::filesystem::path toFsPath(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    return std::filesystem::path(std::string(encoded.constData(), size_t(encoded.size())));
}

QString fromFsPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// mkpath also succeeds when the folder already exists, so repeated calls are fine.
void makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Не удалось создать папку «%1»").arg(folder).toStdString());
}

} // namespace vormid::generation
