#pragma once

// Which catalogue a working folder uses, as its settings file "db.txt" says: missing or empty,
// the embedded file Vormid_DB.mdb of the folder; otherwise a database on a PostgreSQL server,
// named by a libpq connection string or a "postgresql://" URI. The file never holds a
// password: libpq finds it in ~/.pgpass, a service file or PGPASSWORD.

#include "store/StoreLocation.h"
#include "store/TemplateStore.h"

#include <QString>

#include <memory>

namespace vormid::templates {

// The catalogue a setting names (the text of db.txt, or vormid-cli's --database): blank names
// the embedded file of workingFolder. Throws store::StoreError when the text is no connection
// string, or holds a password.
store::StoreLocation catalogueLocation(const QString& setting, const QString& workingFolder);

// The text of workingFolder's db.txt: empty when the file is missing. Throws
// std::runtime_error when it is there but cannot be read.
QString catalogueSetting(const QString& workingFolder);

// The catalogue workingFolder's db.txt names. Throws as catalogueSetting and
// catalogueLocation do; the message then names the file.
store::StoreLocation chosenCatalogue(const QString& workingFolder);

// Makes setting the catalogue of workingFolder: connects to it first (a server's database
// without our tables gets them), and only when that works writes it to db.txt. On any
// failure throws with the reason in the user's words, and db.txt stays as it was. Returns the
// catalogue, connected.
std::unique_ptr<store::TemplateStore> connectCatalogue(const QString& workingFolder, const QString& setting);

} // namespace vormid::templates
