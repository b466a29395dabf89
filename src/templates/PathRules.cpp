#include "templates/PathRules.h"

#include "store/StoreNames.h"
#include "templates/Messages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <sys/stat.h>

namespace vormid::templates {

namespace {

// A file name's limit on the file systems we write to.
constexpr qsizetype kMaxFileNameBytes = 255;

// Whether a real path (every link resolved) is realRoot or lies below it.
bool isWithin(const QString& realRoot, const QString& realPath)
{
    const QString prefix = realRoot.endsWith(QLatin1Char('/')) ? realRoot : realRoot + QLatin1Char('/');
    return realPath == realRoot || realPath.startsWith(prefix);
}

// Whether a file below realRoot is the file at path (a hard link of it, or what a link there
// leads to). Walked only for a file of several names.
bool sharesAFileWith(const QString& realRoot, const QString& path)
{
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0 || !S_ISREG(target.st_mode) || target.st_nlink < 2)
        return false;
    QDirIterator files(realRoot, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        struct stat candidate {};
        if (::stat(QFile::encodeName(files.next()).constData(), &candidate) == 0 && candidate.st_dev == target.st_dev
            && candidate.st_ino == target.st_ino)
            return true;
    }
    return false;
}

bool isForbidden(QChar c)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return forbidden.contains(c) || c.category() == QChar::Other_Control;
}

} // namespace

QString standardPackageFolder()
{
    return QStringLiteral("Стандартный пакет");
}

QString documentFileName(const QString& name)
{
    return name + QStringLiteral(".docx");
}

QString standardCopyFileName(const QString& name)
{
    return QStringLiteral("Время ") + documentFileName(name);
}

bool isValidFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (isForbidden(c))
            return false;
    }
    return standardCopyFileName(name).toUtf8().size() <= kMaxFileNameBytes;
}

QString enteredName(const QString& text)
{
    return text.trimmed();
}

const QString& checkedFileName(const QString& name)
{
    if (!isValidFileName(name))
        refuse(invalidNameMessage());
    return name;
}

QString joinPath(std::initializer_list<QString> pieces)
{
    QString result;
    for (const QString& piece : pieces) {
        if (!result.isEmpty() && !piece.isEmpty() && !result.endsWith(QLatin1Char('/')))
            result += QLatin1Char('/');
        result += piece;
    }
    return result;
}

QString standardPackage(const QString& folder)
{
    return joinPath({folder, standardPackageFolder()});
}

QString templateDocumentFolder(const QString& templateFolder, const QString& kind)
{
    return kind == store::clientKind() ? templateFolder : standardPackage(templateFolder);
}

QString templateDocumentPath(const QString& templateFolder, const QString& kind, const QString& name)
{
    return joinPath({templateDocumentFolder(templateFolder, kind), documentFileName(checkedFileName(name))});
}

QString producedDocumentFolder(const QString& documentFolder, const QString& templateName)
{
    return joinPath({documentFolder, checkedFileName(templateName)});
}

QString producedDocumentPath(const QString& documentFolder, const QString& templateName, const QString& documentName)
{
    const QString folder = producedDocumentFolder(documentFolder, templateName);
    return joinPath({folder, documentFileName(checkedFileName(documentName))});
}

QString standardCopyPath(const QString& documentFolder, const QString& templateName)
{
    return joinPath({standardPackage(documentFolder), standardCopyFileName(checkedFileName(templateName))});
}

void requireFolderInside(const QString& root, const QString& folder)
{
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realRoot.isEmpty() || realFolder.isEmpty() || isWithin(realRoot, realFolder))
        return;
    refuse(QStringLiteral("Папка «%1» ведёт за пределы папки «%2» (через символическую ссылку); "
                          "программа не записывает файлы через такую ссылку")
               .arg(folder, root));
}

bool liesInFolder(const QString& folder, const QString& path)
{
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty())
        return false;
    const QFileInfo file(path);
    // Where a write would land: the name in its folder, the links of the folder resolved.
    const QString realParent = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (!realParent.isEmpty() && isWithin(realFolder, QDir(realParent).filePath(file.fileName())))
        return true;
    // What the name leads to, and the other names of that file.
    const QString real = file.canonicalFilePath();
    return !real.isEmpty() && (isWithin(realFolder, real) || sharesAFileWith(realFolder, real));
}

void makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        refuse(QStringLiteral("Не удалось создать папку «%1»").arg(folder));
}

std::filesystem::path toFsPath(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    return std::filesystem::path(std::string(encoded.constData(), std::size_t(encoded.size())));
}

QString fromFsPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace vormid::templates
