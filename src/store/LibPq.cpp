// libpq, the PostgreSQL client library, is loaded when a catalogue on a server is first used
// (base/LaterLibrary.h): linked, it brings some twenty libraries of its own (TLS, Kerberos,
// LDAP), whose loading would cost every start of vormid-cli and vormid several milliseconds.
// Here are the functions of libpq the store calls.

#include "base/LaterLibrary.h"
#include "store/TemplateStore.h"

#include <libpq-fe.h>

namespace {

// This object is built at program start, being at namespace scope, while the library itself waits
// for first use. The soname pins libpq's major version 5, which must match the libpq-fe.h compiled
// against.
const vormid::base::LaterLibrary kLibrary("libpq.so.5", "libpq5", "базы шаблонов на сервере PostgreSQL",
                                         vormid::base::throwAs<vormid::store::StoreError>);

} // namespace

using vormid::base::later;

extern "C" {

// The store's calls bind to these definitions at link time, so each must keep the exact signature
// of libpq-fe.h. Inside, &PQconnectStartParams is this very function: it can supply the signature,
// while the string names the library's own entry. The two names must agree in every wrapper.
PGconn* PQconnectStartParams(const char* const* keywords, const char* const* values, int expandDbname)
{
    return later<&PQconnectStartParams>(kLibrary, "PQconnectStartParams")(keywords, values, expandDbname);
}
// Called repeatedly after PQconnectStartParams, waiting on PQsocket between calls in the direction
// the last result asked for, until it reports success or failure.
PostgresPollingStatusType PQconnectPoll(PGconn* conn)
{
    return later<&PQconnectPoll>(kLibrary, "PQconnectPoll")(conn);
}
int PQconnectionNeedsPassword(const PGconn* conn)
{
    return later<&PQconnectionNeedsPassword>(kLibrary, "PQconnectionNeedsPassword")(conn);
}
// Needed after a failed connection attempt too, since the PGconn is still allocated then.
void PQfinish(PGconn* conn) { later<&PQfinish>(kLibrary, "PQfinish")(conn); }
ConnStatusType PQstatus(const PGconn* conn) { return later<&PQstatus>(kLibrary, "PQstatus")(conn); }
int PQsocket(const PGconn* conn) { return later<&PQsocket>(kLibrary, "PQsocket")(conn); }
int PQconsumeInput(PGconn* conn) { return later<&PQconsumeInput>(kLibrary, "PQconsumeInput")(conn); }
// The text belongs to the connection: copy it before PQfinish and do not free it.
char* PQerrorMessage(const PGconn* conn) { return later<&PQerrorMessage>(kLibrary, "PQerrorMessage")(conn); }
PGVerbosity PQsetErrorVerbosity(PGconn* conn, PGVerbosity verbosity)
{
    return later<&PQsetErrorVerbosity>(kLibrary, "PQsetErrorVerbosity")(conn, verbosity);
}
PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg)
{
    return later<&PQsetNoticeProcessor>(kLibrary, "PQsetNoticeProcessor")(conn, proc, arg);
}

PQconninfoOption* PQconninfo(PGconn* conn) { return later<&PQconninfo>(kLibrary, "PQconninfo")(conn); }
// A malformed string gives null and may leave a message in errmsg, which the caller frees with
// PQfreemem; a parsed array goes to PQconninfoFree instead.
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg)
{
    return later<&PQconninfoParse>(kLibrary, "PQconninfoParse")(conninfo, errmsg);
}
void PQconninfoFree(PQconninfoOption* connOptions) { later<&PQconninfoFree>(kLibrary, "PQconninfoFree")(connOptions); }
void PQfreemem(void* ptr) { later<&PQfreemem>(kLibrary, "PQfreemem")(ptr); }

PGresult* PQexec(PGconn* conn, const char* query) { return later<&PQexec>(kLibrary, "PQexec")(conn, query); }
// Values travel beside the command as $1, $2 and so on, so a quote in a value stays plain text; a
// null entry in paramValues is SQL NULL.
PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat)
{
    return later<&PQexecParams>(kLibrary, "PQexecParams")(conn, command, nParams, paramTypes, paramValues, paramLengths,
                                                         paramFormats, resultFormat);
}
ExecStatusType PQresultStatus(const PGresult* res) { return later<&PQresultStatus>(kLibrary, "PQresultStatus")(res); }
char* PQresultErrorField(const PGresult* res, int fieldcode)
{
    return later<&PQresultErrorField>(kLibrary, "PQresultErrorField")(res, fieldcode);
}
char* PQcmdStatus(PGresult* res) { return later<&PQcmdStatus>(kLibrary, "PQcmdStatus")(res); }
int PQntuples(const PGresult* res) { return later<&PQntuples>(kLibrary, "PQntuples")(res); }
int PQnfields(const PGresult* res) { return later<&PQnfields>(kLibrary, "PQnfields")(res); }
char* PQgetvalue(const PGresult* res, int tupNum, int fieldNum)
{
    return later<&PQgetvalue>(kLibrary, "PQgetvalue")(res, tupNum, fieldNum);
}
int PQgetlength(const PGresult* res, int tupNum, int fieldNum)
{
    return later<&PQgetlength>(kLibrary, "PQgetlength")(res, tupNum, fieldNum);
}
// Tells SQL NULL from an empty text, since PQgetvalue gives an empty string for both.
int PQgetisnull(const PGresult* res, int tupNum, int fieldNum)
{
    return later<&PQgetisnull>(kLibrary, "PQgetisnull")(res, tupNum, fieldNum);
}
// Pointers from PQgetvalue and PQresultErrorField die with the result, so their contents must be
// copied first.
void PQclear(PGresult* res) { later<&PQclear>(kLibrary, "PQclear")(res); }

} // extern "C"
