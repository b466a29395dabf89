#include "Settings.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace vormid::app {

QString readSettingLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read only as far as the first line break: the rest of the file does not matter.
    QByteArray line;
    char chunk[4096];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            return {};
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

void writeSettingLine(const QString& path, const QString& value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        throw std::runtime_error(QStringLiteral("Не удалось записать файл «%1»: путь «%2» содержит перевод строки")
                                     .arg(path, value).toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Не удалось записать файл «%1»: %2")
                                     .arg(path, file.errorString()).toStdString());
    const QByteArray bytes = value.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Не удалось записать файл «%1»: %2")
                                     .arg(path, file.errorString()).toStdString());
}

} // namespace vormid::app
