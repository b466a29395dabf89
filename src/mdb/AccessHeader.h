#pragma once

// The first page of an Access file: what it says about the file before anything else reads
// it. Only a Jet 4 file (Access 2000-2003, .mdb) that is whole and not encrypted goes on to
// be read.

#include <QByteArrayView>
#include <QString>

#include <stdexcept>

namespace vormid::mdb {

// Why an Access file cannot be taken over. The text (what()) is the message for the user,
// naming the file; reason() is the part after the file's name.
class AccessError : public std::runtime_error
{
public:
    enum class Kind {
        NotAccess,   // not an Access file at all
        Unsupported, // Access 97 (Jet 3), or Access 2007 and later (.accdb)
        Encrypted,
        Damaged,     // truncated or corrupt
        Foreign,     // an Access file, but not the Windows program's: tables or columns missing
        TooLarge,    // beyond what the reader takes in
    };

    AccessError(Kind kind, const QString& path, const QString& reason);

    Kind kind() const { return m_kind; }
    const QString& reason() const { return m_reason; }

private:
    Kind m_kind;
    QString m_reason;
};

// The size of a Jet 4 page, and the largest file Jet 4 writes (2 GB).
inline constexpr qint64 kJet4PageSize = 4096;
inline constexpr qint64 kJetMaxFileSize = qint64(2) << 30;

// Whether start, the first bytes of a file, carry the signature of an Access database (of any
// version: .mdb or .accdb).
bool hasAccessSignature(QByteArrayView start);

// Checks the first page of the file at path (or as much of it as there is) against the
// file's size: refuses, with the reason, a file that is not Access, of another version than
// Jet 4, encrypted, or of a size no whole Jet 4 file has.
void checkAccessHeader(QByteArrayView firstPage, qint64 fileSize, const QString& path);

} // namespace vormid::mdb
