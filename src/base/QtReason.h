#pragma once

// base/Reason.h for Qt's texts, for the layers that speak QString.

#include "base/Reason.h"

#include <QFileDevice>
#include <QString>

#include <cerrno>

namespace vormid::base {

inline QString withDetail(const QString& message, const QString& detail)
{
    return QString::fromStdString(withDetail(message.toStdString(), detail.toStdString()));
}

inline QString beforeDetail(const QString& message, const QString& addition)
{
    return QString::fromStdString(beforeDetail(message.toStdString(), addition.toStdString()));
}

inline QString systemReasonText(int error)
{
    return QString::fromStdString(systemReason(error));
}

// Why an operation of file just failed, in the user's words: Qt leaves the system's error in
// errno, so this is called before anything else runs. Qt's own words are the detail line.
inline QString fileReason(const QFileDevice& file)
{
    const int error = errno;
    if (error != 0)
        return systemReasonText(error);
    return withDetail(QStringLiteral("ошибка работы с файлом"), file.errorString());
}

} // namespace vormid::base
