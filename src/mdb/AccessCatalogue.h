#pragma once

// The catalogue of the Windows program, as its file Vormid_DB.mdb (Jet 4, Access 2000-2003)
// holds it: the tables inform_examp, categories and poles, read with mdbtools' libmdb.
//
// Order is the old store's: templates by id, each template's categories by id, and a
// category's fields in the order their rows stand in poles (which has no key), the order
// that numbered the anchors of the documents. Texts are read from the stored bytes as they
// are, not through libmdb's conversion, which depends on the environment, cuts long texts
// at its buffer size and turns characters outside UCS-2 into "?".
//
// A hostile file is refused with AccessError before anything is made of it: its header is
// checked first, every page libmdb asks for is checked against the file, and what is read
// has limits (rows, text, pages read).

#include "mdb/AccessHeader.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace vormid::mdb {

struct AccessField
{
    QString name; // name_pole
    QString type; // type_pole, as stored
};

struct AccessCategory
{
    qint64 id = 0;             // categories.id
    QString name;              // name_category
    QList<AccessField> fields; // in the order their rows stand in poles
};

struct AccessTemplate
{
    qint64 id = 0;                   // inform_examp.id
    QString name;                    // name_examp
    QString description;             // inf_name_examp, its line breaks as LF
    QString kind;                    // type_examp, as stored
    QList<AccessCategory> categories; // by id
};

struct AccessCatalogue
{
    QList<AccessTemplate> templates; // by id
    // Rows whose owner is not there: the old program never showed them.
    int orphanCategories = 0;
    int orphanFields = 0;

    int categoryCount() const;
    int fieldCount() const;
};

// Reads the catalogue from the file at path. Throws AccessError with the reason when the
// file is not a Jet 4 Access file, is encrypted, truncated or corrupt, lacks one of the three
// tables or one of their columns (every one missing is named), or is beyond the limits.
AccessCatalogue readAccessCatalogue(const QString& path);

// The same from the bytes of a file.
AccessCatalogue readAccessCatalogue(QByteArrayView file);

// Checks what readAccessCatalogue checks before it reads rows: the header, the pages, the
// tables and their columns. Throws as it does.
void checkAccessCatalogue(const QString& path);

} // namespace vormid::mdb
