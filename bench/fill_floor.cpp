// The floor of filling as a whole process: fill_floor TEMPLATE.docx OUT.docx PART...
// inflates the named parts and deflates them again (zlib level 6, one thread), copies the
// other entries and writes OUT the safe way. bench/compare_fill.sh runs it beside vormid-cli.

#include "FillFloor.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: fill_floor TEMPLATE.docx OUT.docx PART...\n");
        return 2;
    }
    try {
        fillFloor(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fill_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
