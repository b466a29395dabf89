#include "templates/Settings.h"

#include "base/QtReason.h"
#include "package/AtomicFile.h"
#include "templates/PathRules.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace vormid::templates {

namespace {

// The first line of the file; a missing file gives the empty text. Throws std::runtime_error
// naming the file and the reason when it is there but cannot be read.
QString readFirstLine(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    auto unreadable = [&path](const QString& reason) {
        return std::runtime_error(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, reason).toStdString());
    };
    // Checked before opening: a folder cannot be read, and opening a pipe would wait for a writer.
    if (info.isDir())
        throw unreadable(QStringLiteral("это папка"));
    if (info.exists() && !info.isFile())
        throw unreadable(QStringLiteral("это не обычный файл"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(base::fileReason(file));
    // Read only as far as the first line break: the rest of the file does not matter.
    QByteArray line;
    char chunk[4096];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            throw unreadable(base::fileReason(file));
        if (got == 0)
            break;
        const QByteArrayView view(chunk, got);
        qsizetype end = 0;
        while (end < view.size() && view[end] != '\r' && view[end] != '\n')
            ++end;
        line.append(view.first(end));
        if (end < view.size())
            break;
    }
    // CR and LF never occur inside a UTF-8 sequence, so cutting the bytes there is safe.
    return QString::fromUtf8(line);
}

} // namespace

QString readSettingLine(const QString& path)
{
    try {
        return readFirstLine(path);
    } catch (const std::runtime_error&) {
        return {};
    }
}

QString readSettingLineReporting(const QString& path)
{
    return readFirstLine(path);
}

void writeSettingLine(const QString& path, const QString& value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        throw std::runtime_error(QStringLiteral("Не удалось записать файл «%1»: путь «%2» содержит перевод строки")
                                     .arg(path, value).toStdString());
    const QByteArray bytes = value.toUtf8() + "\r\n";
    package::AtomicFile::writeFile(toFsPath(path), bytes.constData(), std::size_t(bytes.size()));
}

} // namespace vormid::templates
