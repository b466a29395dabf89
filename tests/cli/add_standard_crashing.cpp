// vormid-cli add-standard built with its crash points: with VORMID_TEST_CRASH_AT set to a
// step ("rows", "writing", "written", "placed", "committed") it dies there as a kill -9 would.
// add_standard_crashing NAME DESCRIPTION FILE.docx

#include "AddStandardCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        return vormid::cli::AddStandardCommand().execute(app.arguments().mid(1), out, err);
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
