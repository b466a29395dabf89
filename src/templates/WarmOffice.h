#pragma once

// One LibreOffice kept running for the conversions of a long-lived program (the windows): its
// start is nearly all of what a conversion costs, and a conversion handed to a running one
// takes a tenth of a second. It runs headless on a kept profile of its own
// (templates/OfficeProfile.h) with an empty document open, which keeps it from ending after
// each conversion; a short-lived soffice on the same profile hands it each conversion and
// waits until it is done.

#include "templates/ExternalProgram.h"
#include "templates/OfficeProfile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vormid::templates {

// While an object of this class lives, convertWithLibreOffice (templates/OfficeConversion.h)
// hands this process's conversions to one LibreOffice, started by the first of them. One that
// has died is started again by the next conversion; one that does not finish a conversion
// within its time limit is killed, with every process of its group, and the next conversion
// starts another. The object stops it when it goes: the end of the program, also on SIGTERM,
// SIGINT or SIGHUP (ui::TerminationSignals ends the run normally). One object at a time.
class WarmOffice
{
public:
    WarmOffice();
    ~WarmOffice();
    WarmOffice(const WarmOffice&) = delete;
    WarmOffice& operator=(const WarmOffice&) = delete;

    // The process group of the LibreOffice kept running, 0 while none runs: for tests.
    static qint64 runningGroup();
};

// Hands a conversion, soffice's arguments after the profile's, to the LibreOffice a WarmOffice
// keeps running, starting it when none runs, and waits for it until deadline; the soffice that
// hands it over runs in workingFolder with environment. Nothing when no WarmOffice lives or
// LibreOffice could not be kept running (it is not tried again with the same soffice): the
// caller converts with a LibreOffice of its own. The run's output holds what LibreOffice said
// while converting.
std::optional<ProgramRun> convertWithWarmOffice(const QString& soffice, const QStringList& conversion,
                                                const QString& workingFolder, const Environment& environment,
                                                Deadline deadline);

} // namespace vormid::templates
