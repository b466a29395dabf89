#pragma once

// The steps of a catalogue change or a batch where a test may kill the process, as a kill -9 at that moment
// would. Compiled in only where VORMID_CRASH_POINTS is defined (a test build of vormid-cli):
// there the step that VORMID_TEST_CRASH_AT names raises SIGKILL. Elsewhere a step is nothing.

#ifdef VORMID_CRASH_POINTS
#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#endif

namespace vormid::templates {

#ifdef VORMID_CRASH_POINTS
inline void crashPoint(const char* step)
{
    if (qgetenv("VORMID_TEST_CRASH_AT") == step)
        std::raise(SIGKILL);
}
#else
inline void crashPoint(const char*) {}
#endif

} // namespace vormid::templates
