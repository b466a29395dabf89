#pragma once

// The steps of a catalogue change or a batch where a test may kill the process, as a kill -9
// at that moment would, or hold it. Compiled in only where VORMID_CRASH_POINTS is defined (test
// builds): there the step that VORMID_TEST_CRASH_AT names raises SIGKILL, and at the step that
// VORMID_TEST_PAUSE_AT names the process says "paused" on standard output and waits for a line
// on standard input. Elsewhere a step is nothing.

#ifdef VORMID_CRASH_POINTS
#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#endif

namespace vormid::templates {

#ifdef VORMID_CRASH_POINTS
inline void crashPoint(const char* step)
{
    if (qgetenv("VORMID_TEST_CRASH_AT") == step)
        std::raise(SIGKILL);
    if (qgetenv("VORMID_TEST_PAUSE_AT") == step) {
        std::fputs("paused\n", stdout);
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            std::raise(SIGKILL);
    }
}
#else
inline void crashPoint(const char*) {}
#endif

} // namespace vormid::templates
