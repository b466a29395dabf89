/*
 * Turns a file path or a libpq connection string into a StoreLocation, and prepares such a string
 * for display. Both uses of a string go through parse, which yields libpq's option array or null.
 * On a string that holds a secret the two part ways: server throws without quoting it, while
 * shownConnection rebuilds it with the secret masked. Options the string does not name have a null
 * value, so a password libpq would take from elsewhere is not counted.
 */
#include "store/StoreLocation.h"

#include "store/TemplateStore.h"

#include <QFileInfo>

#include <libpq-fe.h>

#include <memory>

namespace vormid::store {

namespace {

struct OptionsDeleter
{
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

// libpq's own reading of the string, the one its connection will use. Null when it cannot
// read it; libpq's reason is dropped, since it may quote a piece of the string.
Options parse(const QString& connection)
{
    char* error = nullptr;
    Options options(PQconninfoParse(connection.toUtf8().constData(), &error));
    PQfreemem(error);
    return options;
}

// libpq marks the values that must not be shown (password, sslpassword) with "*".
bool isSecret(const PQconninfoOption& option)
{
    // An option that is absent or empty holds nothing to hide, so "password=" passes as no secret.
    return option.dispchar && option.dispchar[0] == '*' && option.val && option.val[0] != '\0';
}

bool holdsSecret(const PQconninfoOption* options)
{
    // libpq ends the array with an entry whose keyword is null; there is no separate count.
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (isSecret(*o))
            return true;
    }
    return false;
}

QString quoted(const QString& value)
{
    if (!value.isEmpty() && !value.contains(QLatin1Char(' ')) && !value.contains(QLatin1Char('\''))
        && !value.contains(QLatin1Char('\\')))
        return value;
    QString escaped = value;
    // Backslashes are doubled first, or those added before the quotes would be doubled too: it's
    // becomes 'it\'s'. An empty value becomes ''.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

StoreLocation StoreLocation::file(const QString& path)
{
    return StoreLocation(false, QFileInfo(path).absoluteFilePath());
}

StoreLocation StoreLocation::server(const QString& connection)
{
    const QString trimmed = connection.trimmed();
    // libpq accepts an empty string as one with no options set; it is turned into null here so
    // that it is refused below.
    const Options options = trimmed.isEmpty() ? Options() : parse(trimmed);
    if (!options)
        throw StoreError(QStringLiteral("Строка подключения к серверу базы шаблонов не разобрана: ожидается "
                                        "«host=… port=… dbname=… user=…» или адрес postgresql://…")
                             .toStdString());
    if (holdsSecret(options.get()))
        throw StoreError(QStringLiteral("Строка подключения содержит пароль, а Vormid паролей не хранит. Уберите "
                                        "пароль из строки и запишите его в файл ~/.pgpass (строка "
                                        "«сервер:порт:база:пользователь:пароль», права 600): libpq возьмёт его "
                                        "оттуда сам.")
                             .toStdString());
    return StoreLocation(true, trimmed);
}

QString shownConnection(const QString& connection)
{
    const Options options = parse(connection);
    // The text itself is not shown, since what could not be parsed cannot be searched for a
    // password.
    if (!options)
        return connection.trimmed().isEmpty() ? QString() : QStringLiteral("(строка подключения не разобрана)");
    if (!holdsSecret(options.get()))
        return connection.trimmed();
    QStringList pairs;
    // Even a URI comes out as keyword=value pairs, in libpq's order of options.
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString value = isSecret(*o) ? QStringLiteral("********") : QString::fromUtf8(o->val);
        pairs << QString::fromUtf8(o->keyword) + QLatin1Char('=') + quoted(value);
    }
    return pairs.join(QLatin1Char(' '));
}

} // namespace vormid::store
