#include "mdb/JetText.h"

namespace vormid::mdb {

QString jetText(QByteArrayView stored)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(stored.data());
    const qsizetype size = stored.size();
    QString text;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text.reserve(size - 2);
        bool compressed = true;
        for (qsizetype i = 2; i < size;) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.append(QChar(char16_t(bytes[i])));
                ++i;
            } else if (i + 1 < size) {
                text.append(QChar(char16_t(bytes[i] | (bytes[i + 1] << 8))));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    text.resize(size / 2);
    for (qsizetype i = 0; i + 1 < size; i += 2)
        text[i / 2] = QChar(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

} // namespace vormid::mdb
