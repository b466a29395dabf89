#pragma once

// The first start in a new working folder: the offer of sample templates to try the
// program on, or an empty catalogue.

#include <QString>

namespace vormid::ui {

// Where the sample goes: "Vormid" in the user's documents folder (~/Документы/Vormid).
QString defaultSampleFolder();

// In a working folder that has neither a database nor way.txt, asks whether to create the
// sample templates in sampleFolder, and on "Да" creates them, their folders, the settings
// files and the database (a failure is shown to the user). The question comes once: the
// database exists after either answer, the main window creating it on "Нет".
// Returns whether it asked.
bool offerSampleWorkspace(const QString& workingFolder, const QString& sampleFolder);

} // namespace vormid::ui
