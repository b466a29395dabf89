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
#include <QCoreApplication>
#include <QIcon>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

// The program's words: its own options, and Qt's (-platform, -style, ...) taken as words of
// their own, never as letters of short options.
struct Words
{
    QCommandLineParser parser;
    QCommandLineOption workdir{QStringLiteral("workdir"), QStringLiteral("Рабочая папка: база шаблонов и файлы настроек."),
                               QStringLiteral("ПАПКА")};
    QCommandLineOption help;
    QCommandLineOption version;

    Words()
        : help(parser.addHelpOption())
        , version(parser.addVersionOption())
    {
        parser.setApplicationDescription(QStringLiteral("Документы Word по шаблонам."));
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOption(workdir);
    }
};

void describeTo(QCoreApplication& app)
{
    app.setApplicationVersion(QStringLiteral(VORMID_VERSION));
}

// --help and --version are answered before the window system is needed, so that they work
// where no display is reachable: by an application without windows, which goes before the
// program's own is made. Nothing when the program is to start.
std::optional<int> answeredWithoutWindows(int argc, char* argv[])
{
    int count = argc;
    QCoreApplication app(count, argv);
    describeTo(app);
    vormid::ui::installRussianTranslations(app);
    Words words;
    // Wrong words are judged once the windows' application has taken Qt's own away.
    words.parser.parse(app.arguments());
    if (words.parser.isSet(words.help) || words.parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(words.parser.helpText()), stdout);
        return 0;
    }
    if (words.parser.isSet(words.version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> exitCode = answeredWithoutWindows(argc, argv))
        return *exitCode;

    vormid::ui::VormidApplication app(argc, argv);
    vormid::ui::setUpApplication(app);
    describeTo(app);
    app.setDesktopFileName(QStringLiteral("vormid"));
    app.setWindowIcon(QIcon(QPixmap::fromImage(vormid::ui::drawDocumentIcon())));
    vormid::ui::TerminationSignals termination;

    Words words;
    if (!words.parser.parse(app.arguments())) {
        std::fprintf(stderr, "vormid: %s\n%s", qPrintable(words.parser.errorText()), qPrintable(words.parser.helpText()));
        return 2;
    }

    // The database and the settings files are those of the working folder, which the
    // windows are given.
    QString workingFolder;
    try {
        const std::optional<QString> option =
            words.parser.isSet(words.workdir) ? std::optional(words.parser.value(words.workdir)) : std::nullopt;
        workingFolder = vormid::templates::prepareWorkingFolder(option).path;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vormid: %s\n", e.what());
        vormid::ui::reportError(e);
        return 1;
    }
    vormid::ui::offerSampleWorkspace(workingFolder, vormid::ui::defaultSampleFolder());
    // A signal while a modal box is open at start (this question, a message of the main
    // window's creation) ends the run here: exec() would start the loop afresh.
    if (termination.received())
        return 0;

    // The windows are created in this order and live for the whole run. The registration
    // window (TForm2) and the filling window (TForm3) work on the main window's catalogue: its
    // store and the folders of its settings page; the main window opens them.
    vormid::TForm1 form1(workingFolder);
    vormid::TForm2 form2(form1);
    vormid::TForm3 form3(form1);
    form1.setForms(&form2, &form3);

    form1.show();
    if (termination.received())
        return 0;
    return app.exec();
}
