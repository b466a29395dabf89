// libpq, the PostgreSQL client library, is loaded when a catalogue on a server is first used
// (base/LaterLibrary.h): linked, it brings some twenty libraries of its own (TLS, Kerberos,
// LDAP), whose loading would cost every start of vormid-cli and vormid several milliseconds.
// Here are the functions of libpq the store calls.

#include "base/LaterLibrary.h"
#include "store/TemplateStore.h"

#include <libpq-fe.h>

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw vormid::store::StoreError(message);
}

const vormid::base::LaterLibrary kLibPq("libpq.so.5", "libpq5", "базы шаблонов на сервере PostgreSQL", fail);

template <auto Declared>
auto real(const char* name)
{
    return vormid::base::later<Declared>(kLibPq, name);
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
