// The program of the windows as far as its kept LibreOffice goes: its application object and
// its handling of SIGTERM, SIGINT and SIGHUP. Converts the document named by its argument to
// the PDF beside it, prints the process group of the LibreOffice it keeps running, and runs
// until it is told to end.

#include "app/TerminationSignals.h"
#include "app/VormidApplication.h"
#include "templates/PdfConversion.h"
#include "templates/WarmOffice.h"

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    vormid::ui::VormidApplication app(argc, argv);
    vormid::ui::TerminationSignals termination;
    if (argc != 2)
        return 2;
    try {
        vormid::templates::convertToPdf(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(vormid::templates::WarmOffice::runningGroup()));
    std::fflush(stdout);
    return app.exec();
}
