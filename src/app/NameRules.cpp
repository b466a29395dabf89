/*
 * Checks names before they become file names, joins path pieces, and checks that a folder stays
 * under its root. isValidFileName is the single test; checkedFileName turns its refusal into an
 * exception, so path-building code can use the name in place.
 */
#include "NameRules.h"

#include <QFileInfo>

#include <stdexcept>

namespace vormid::app {

namespace {

// The longest decorated form a name takes on disk: "Время <name>.docx".
constexpr qsizetype kMaxFileNameBytes = 255;

bool isForbidden(QChar c)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return forbidden.contains(c) || c.category() == QChar::Other_Control;
}

} // namespace

bool isValidFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (isForbidden(c))
            return false;
    }
    // The limit counts bytes, not characters. "Время " takes 11 bytes and ".docx" 5, which leaves
    // 239 for the name: 239 Latin letters, but only 119 Cyrillic ones at two bytes each.
    const QString decorated = QStringLiteral("Время ") + name + QStringLiteral(".docx");
    return decorated.toUtf8().size() <= kMaxFileNameBytes;
}

QString invalidNameMessage()
{
    return QStringLiteral("Недопустимое название: оно пустое, слишком длинное или содержит символы / \\ : * ? \" < > |");
}

// Returns the caller's own string by reference, so the result must not outlive the argument.
const QString& checkedFileName(const QString& name)
{
    if (!isValidFileName(name))
        throw std::runtime_error(invalidNameMessage().toStdString());
    return name;
}

QString duplicateNameMessage()
{
    return QStringLiteral("Шаблон с таким названием уже существует");
}

QString joinPath(std::initializer_list<QString> pieces)
{
    QString result;
    for (const QString& piece : pieces) {
        // The pieces "a", "" and "b" give "a/b": the empty one adds nothing, and the separator
        // comes with "b".
        if (!result.isEmpty() && !piece.isEmpty() && !result.endsWith(QLatin1Char('/')))
            result += QLatin1Char('/');
        result += piece;
    }
    return result;
}

void requireFolderInside(const QString& root, const QString& folder)
{
    // canonicalFilePath resolves links and gives an empty string for a path that does not exist.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realRoot.isEmpty() || realFolder.isEmpty())
        return;
    // The closing slash keeps a sibling out: with root "/home/a", the folder "/home/ab" would pass
    // a bare prefix test. The root "/" already ends with one.
    const QString prefix = realRoot.endsWith(QLatin1Char('/')) ? realRoot : realRoot + QLatin1Char('/');
    if (realFolder == realRoot || realFolder.startsWith(prefix))
        return;
    throw std::runtime_error(QStringLiteral("Папка «%1» ведёт за пределы папки «%2» (через символическую ссылку); "
                                            "программа не записывает файлы через такую ссылку")
                                 .arg(folder, root)
                                 .toStdString());
}

} // namespace vormid::app
