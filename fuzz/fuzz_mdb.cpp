// libFuzzer target: arbitrary bytes read as the Access catalogue of the Windows program.
//
// The first byte chooses what the rest is (its value modulo 2): 0, the file as it is; 1, the
// file made whole pages by zeros at its end, so that mutations that add or drop bytes still
// reach libmdb and the rows instead of stopping at the size check. A file that reads must
// give its templates in key order, each category in key order, and the counts it reports.

#include "mdb/AccessCatalogue.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace vormid::mdb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 1 && file.size() % kJet4PageSize != 0)
        file.append(QByteArray(kJet4PageSize - file.size() % kJet4PageSize, '\0'));
    try {
        const AccessCatalogue catalogue = readAccessCatalogue(QByteArrayView(file));
        int categories = 0;
        int fields = 0;
        for (qsizetype i = 0; i < catalogue.templates.size(); ++i) {
            const AccessTemplate& t = catalogue.templates[i];
            if (i > 0 && catalogue.templates[i - 1].id >= t.id)
                std::abort();
            for (qsizetype j = 0; j < t.categories.size(); ++j) {
                if (j > 0 && t.categories[j - 1].id >= t.categories[j].id)
                    std::abort();
                fields += int(t.categories[j].fields.size());
            }
            categories += int(t.categories.size());
        }
        if (categories != catalogue.categoryCount() || fields != catalogue.fieldCount())
            std::abort();
    } catch (const AccessError&) {
    }
    return 0;
}
