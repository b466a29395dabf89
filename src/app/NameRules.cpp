#include "NameRules.h"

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
    const QString decorated = QStringLiteral("Время ") + name + QStringLiteral(".docx");
    return decorated.toUtf8().size() <= kMaxFileNameBytes;
}

QString invalidNameMessage()
{
    return QStringLiteral("Недопустимое название: оно пустое, слишком длинное или содержит символы / \\ : * ? \" < > |");
}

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
        if (!result.isEmpty() && !piece.isEmpty() && !result.endsWith(QLatin1Char('/')))
            result += QLatin1Char('/');
        result += piece;
    }
    return result;
}

} // namespace vormid::app
