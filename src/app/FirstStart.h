#pragma once

// The first start in a new working folder: the offer of sample templates to try the
// program on, or an empty catalogue.

#include <QString>

namespace vormid::ui {

// Where the sample goes: "Vormid" in the user's documents folder (~/Документы/Vormid).
QString defaultSampleFolder();

// In a working folder at its first start (templates::isFirstStart: no folder chosen, no
// template in the catalogue), asks whether to create the sample templates in sampleFolder,
// and on "Да" creates them, their folders, the settings files and the catalogue (a failure is
// shown to the user). The question comes once: "Да" chooses the sample's folders, "Нет" writes
// way.txt with no folder in it; a sample that could not be made is offered again next time.
// Returns whether it asked.
bool offerSampleWorkspace(const QString& workingFolder, const QString& sampleFolder);

} // namespace vormid::ui
