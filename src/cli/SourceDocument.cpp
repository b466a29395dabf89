#include "cli/SourceDocument.h"

#include "templates/Messages.h"

#include <QFileInfo>
#include <QTextStream>

namespace vormid::cli {

templates::TemplateSource takenSourceDocument(const QString& path, QTextStream& out)
{
    const QFileInfo source(path);
    if (!source.exists())
        templates::refuse(QStringLiteral("Файл «%1» не найден").arg(path));
    if (!source.isFile())
        templates::refuse(QStringLiteral("«%1» не является обычным файлом").arg(path));
    if (!source.isReadable())
        templates::refuse(QStringLiteral("Нет доступа на чтение файла «%1»").arg(path));
    // A .doc, .odt or .rtf becomes a .docx first, which is what the template gets.
    templates::TemplateSource taken(path);
    if (taken.converted())
        out << taken.convertedMessage() << '\n';
    return taken;
}

} // namespace vormid::cli
