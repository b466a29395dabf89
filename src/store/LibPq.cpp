// libpq, the PostgreSQL client library, is loaded when a catalogue on a server is first used,
// not when the program starts: it brings some twenty libraries of its own (TLS, Kerberos,
// LDAP), whose loading would cost every start of vormid-cli and vormid several milliseconds,
// catalogue on a server or not. The functions the store calls are defined here under libpq's
// own names and declarations (libpq-fe.h): each finds libpq's function once and hands the
// call on, so the store's code calls libpq as usual. A function added there needs its line
// here; the linker names it otherwise.

#include "store/TemplateStore.h"

#include <QString>

#include <libpq-fe.h>

#include <dlfcn.h>

#include <mutex>

namespace {

void* library()
{
    static void* handle = nullptr;
    static std::once_flag once;
    static QString failure;
    std::call_once(once, [] {
        handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            failure = QString::fromLocal8Bit(dlerror());
    });
    if (!handle)
        throw vormid::store::StoreError(
            QStringLiteral("Для базы шаблонов на сервере PostgreSQL нужна библиотека libpq (libpq.so.5), а она не "
                           "загружается. Установите пакет libpq5.\n%1")
                .arg(failure)
                .toStdString());
    return handle;
}

// libpq's own function of that name; Function is the type its declaration gives it.
template <auto Function>
auto real(const char* name)
{
    static const auto found = [name] {
        void* address = dlsym(library(), name);
        if (!address)
            throw vormid::store::StoreError(
                QStringLiteral("Библиотека libpq (libpq.so.5) слишком старая: в ней нет функции %1. Обновите пакет libpq5.")
                    .arg(QString::fromLatin1(name))
                    .toStdString());
        return reinterpret_cast<decltype(Function)>(address);
    }();
    return found;
}

} // namespace

extern "C" {

PGconn* PQconnectStartParams(const char* const* keywords, const char* const* values, int expandDbname)
{
    return real<&PQconnectStartParams>("PQconnectStartParams")(keywords, values, expandDbname);
}
PostgresPollingStatusType PQconnectPoll(PGconn* conn) { return real<&PQconnectPoll>("PQconnectPoll")(conn); }
int PQconnectionNeedsPassword(const PGconn* conn)
{
    return real<&PQconnectionNeedsPassword>("PQconnectionNeedsPassword")(conn);
}
void PQfinish(PGconn* conn) { real<&PQfinish>("PQfinish")(conn); }
ConnStatusType PQstatus(const PGconn* conn) { return real<&PQstatus>("PQstatus")(conn); }
int PQsocket(const PGconn* conn) { return real<&PQsocket>("PQsocket")(conn); }
int PQconsumeInput(PGconn* conn) { return real<&PQconsumeInput>("PQconsumeInput")(conn); }
char* PQerrorMessage(const PGconn* conn) { return real<&PQerrorMessage>("PQerrorMessage")(conn); }
PGVerbosity PQsetErrorVerbosity(PGconn* conn, PGVerbosity verbosity)
{
    return real<&PQsetErrorVerbosity>("PQsetErrorVerbosity")(conn, verbosity);
}
PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg)
{
    return real<&PQsetNoticeProcessor>("PQsetNoticeProcessor")(conn, proc, arg);
}

PQconninfoOption* PQconninfo(PGconn* conn) { return real<&PQconninfo>("PQconninfo")(conn); }
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg)
{
    return real<&PQconninfoParse>("PQconninfoParse")(conninfo, errmsg);
}
void PQconninfoFree(PQconninfoOption* connOptions) { real<&PQconninfoFree>("PQconninfoFree")(connOptions); }
void PQfreemem(void* ptr) { real<&PQfreemem>("PQfreemem")(ptr); }

PGresult* PQexec(PGconn* conn, const char* query) { return real<&PQexec>("PQexec")(conn, query); }
PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats, int resultFormat)
{
    return real<&PQexecParams>("PQexecParams")(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
                                               resultFormat);
}
ExecStatusType PQresultStatus(const PGresult* res) { return real<&PQresultStatus>("PQresultStatus")(res); }
char* PQresultErrorField(const PGresult* res, int fieldcode)
{
    return real<&PQresultErrorField>("PQresultErrorField")(res, fieldcode);
}
char* PQcmdStatus(PGresult* res) { return real<&PQcmdStatus>("PQcmdStatus")(res); }
int PQntuples(const PGresult* res) { return real<&PQntuples>("PQntuples")(res); }
int PQnfields(const PGresult* res) { return real<&PQnfields>("PQnfields")(res); }
char* PQgetvalue(const PGresult* res, int tupNum, int fieldNum)
{
    return real<&PQgetvalue>("PQgetvalue")(res, tupNum, fieldNum);
}
int PQgetlength(const PGresult* res, int tupNum, int fieldNum)
{
    return real<&PQgetlength>("PQgetlength")(res, tupNum, fieldNum);
}
int PQgetisnull(const PGresult* res, int tupNum, int fieldNum)
{
    return real<&PQgetisnull>("PQgetisnull")(res, tupNum, fieldNum);
}
void PQclear(PGresult* res) { real<&PQclear>("PQclear")(res); }

} // extern "C"
