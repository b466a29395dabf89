#include "mdb/AccessHeader.h"

#include <QDir>

#include <array>
#include <cstdint>
#include <utility>

namespace vormid::mdb {

namespace {

constexpr QByteArrayView kJetSignature("\0\1\0\0Standard Jet DB\0", 20);
constexpr QByteArrayView kAceSignature("\0\1\0\0Standard ACE DB\0", 20);

// Where page 0 keeps what we look at: the version byte; the part of the header that is
// stored RC4-encoded with a fixed key; and, inside it, the key a database encrypted by
// Access has its pages encoded with (zero when it is not encrypted).
constexpr qsizetype kVersionOffset = 0x14;
constexpr qsizetype kEncodedOffset = 0x18;
constexpr qsizetype kEncodedLength = 128;
constexpr qsizetype kDatabaseKeyOffset = 0x3E;
constexpr std::uint32_t kHeaderKey = 0x6B39DAC7;
constexpr unsigned char kJet3 = 0;
constexpr unsigned char kJet4 = 1;

// RC4's key stream, as the file format applies it.
class Rc4
{
public:
    explicit Rc4(const std::array<unsigned char, 4>& key)
    {
        for (int i = 0; i < 256; ++i)
            m_state[i] = static_cast<unsigned char>(i);
        unsigned char j = 0;
        for (int i = 0; i < 256; ++i) {
            j = static_cast<unsigned char>(j + m_state[i] + key[i % key.size()]);
            std::swap(m_state[i], m_state[j]);
        }
    }

    unsigned char next()
    {
        m_i = static_cast<unsigned char>(m_i + 1);
        m_j = static_cast<unsigned char>(m_j + m_state[m_i]);
        std::swap(m_state[m_i], m_state[m_j]);
        return m_state[static_cast<unsigned char>(m_state[m_i] + m_state[m_j])];
    }

private:
    std::array<unsigned char, 256> m_state{};
    unsigned char m_i = 0;
    unsigned char m_j = 0;
};

// The database key, decoded from the header.
std::uint32_t databaseKey(QByteArrayView page)
{
    Rc4 stream({kHeaderKey & 0xFF, (kHeaderKey >> 8) & 0xFF, (kHeaderKey >> 16) & 0xFF, kHeaderKey >> 24});
    std::uint32_t key = 0;
    for (qsizetype i = kEncodedOffset; i < kEncodedOffset + kEncodedLength; ++i) {
        const unsigned char plain = static_cast<unsigned char>(page[i]) ^ stream.next();
        if (i >= kDatabaseKeyOffset && i < kDatabaseKeyOffset + 4)
            key |= std::uint32_t(plain) << (8 * (i - kDatabaseKeyOffset));
    }
    return key;
}

} // namespace

AccessError::AccessError(Kind kind, const QString& path, const QString& reason)
    : std::runtime_error((path.isEmpty() ? reason
                                         : QStringLiteral("Шаблоны из файла «%1» не переносятся: %2")
                                               .arg(QDir::toNativeSeparators(path), reason))
                             .toStdString())
    , m_kind(kind)
    , m_reason(reason)
{
}

bool hasAccessSignature(QByteArrayView start)
{
    return start.size() >= kJetSignature.size()
        && (start.first(kJetSignature.size()) == kJetSignature || start.first(kAceSignature.size()) == kAceSignature);
}

void checkAccessHeader(QByteArrayView firstPage, qint64 fileSize, const QString& path)
{
    using Kind = AccessError::Kind;
    const auto refuse = [&path](Kind kind, const QString& reason) { throw AccessError(kind, path, reason); };
    if (fileSize == 0)
        refuse(Kind::NotAccess, QStringLiteral("файл пуст"));
    if (!hasAccessSignature(firstPage))
        refuse(Kind::NotAccess, QStringLiteral("это не база данных Microsoft Access"));
    if (firstPage.size() <= kVersionOffset)
        refuse(Kind::Damaged, QStringLiteral("файл обрезан или повреждён"));
    const auto version = static_cast<unsigned char>(firstPage[kVersionOffset]);
    if (firstPage.first(kAceSignature.size()) == kAceSignature || version > kJet4)
        refuse(Kind::Unsupported, QStringLiteral("это база Access 2007 или новее (.accdb); переносятся только базы "
                                                 "Access 2000–2003 (.mdb). Сохраните её в Access в формате "
                                                 "«Access 2002–2003 (.mdb)» и перенесите снова"));
    if (version == kJet3)
        refuse(Kind::Unsupported, QStringLiteral("это база Access 97; переносятся только базы Access 2000–2003 (.mdb). "
                                                 "Преобразуйте её в Access в формат Access 2000 и перенесите снова"));
    if (fileSize > kJetMaxFileSize)
        refuse(Kind::TooLarge, QStringLiteral("файл больше 2 ГБ, а таких баз Access не бывает"));
    // A Jet 4 file is whole pages: the catalogue of tables is on its third.
    if (fileSize % kJet4PageSize != 0 || fileSize < 3 * kJet4PageSize || firstPage.size() < kJet4PageSize)
        refuse(Kind::Damaged, QStringLiteral("файл обрезан или повреждён"));
    if (databaseKey(firstPage) != 0)
        refuse(Kind::Encrypted, QStringLiteral("база зашифрована. Снимите шифрование в Access (Сервис → Защита → "
                                               "Шифровать/дешифровать) и перенесите снова"));
}

} // namespace vormid::mdb
