// vormid: the program with its three windows.

#include "app/DocumentIcon.h"
#include "app/FirstStart.h"
#include "app/Startup.h"
#include "app/TerminationSignals.h"
#include "app/TForm1.h"
#include "app/Ui.h"
#include "app/VormidApplication.h"
#include "generation/TForm3.h"
#include "registration/TForm2.h"
#include "templates/WorkingFolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <optional>
#include <stdexcept>

int main(int argc, char* argv[])
{
    vormid::ui::VormidApplication app(argc, argv);
    vormid::ui::setUpApplication(app);
    app.setApplicationVersion(QStringLiteral(VORMID_VERSION));
    app.setDesktopFileName(QStringLiteral("vormid"));
    app.setWindowIcon(QIcon(QPixmap::fromImage(vormid::ui::drawDocumentIcon())));
    vormid::ui::TerminationSignals termination;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Документы Word по шаблонам."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption workdir(QStringLiteral("workdir"),
                                     QStringLiteral("Рабочая папка: база шаблонов и файлы настроек."),
                                     QStringLiteral("ПАПКА"));
    parser.addOption(workdir);
    parser.process(app);

    // The database and the settings files are those of the working folder, opened by bare name.
    try {
        vormid::templates::enterWorkingFolder(parser.isSet(workdir) ? std::optional(parser.value(workdir)) : std::nullopt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vormid: %s\n", e.what());
        vormid::ui::reportError(e);
        return 1;
    }
    vormid::ui::offerSampleWorkspace(QDir::currentPath(), vormid::ui::defaultSampleFolder());
    // A signal while a modal box is open at start (this question, a message of the main
    // window's creation) ends the run here: exec() would start the loop afresh.
    if (termination.received())
        return 0;

    // The windows are created in this order and live for the whole run. The registration
    // window (TForm2) and the filling window (TForm3) work on the main window's catalogue: its
    // store and the folders of its settings page; the main window opens them.
    vormid::TForm1 form1(QStringLiteral("."));
    vormid::TForm2 form2(form1);
    vormid::TForm3 form3(form1);
    form1.setForms(&form2, &form3);

    form1.show();
    if (termination.received())
        return 0;
    return app.exec();
}
