#pragma once

// The working folder: where the database and the settings files live. Both programs decide it
// once at start and pass it down to whatever opens those files; the process's current
// directory stays where the user started it, so that files named on a command line are read
// from there.

#include <QString>

#include <optional>

namespace vormid::templates {

struct WorkingFolder
{
    enum class Source {
        Option,        // --workdir DIR
        CurrentFolder, // the current directory already held the program's files
        DataFolder,    // the user's data folder, $XDG_DATA_HOME/vormid
    };
    QString path; // absolute and clean
    Source source = Source::DataFolder;
};

// Whether the folder holds the files of a working folder in use: the database, way.txt, or
// db.txt (a workstation whose catalogue is on a server may have neither of the others).
bool holdsWorkingFiles(const QString& folder);

// Decides the working folder: the --workdir value when given (relative to currentFolder;
// it must be an existing folder); else currentFolder when it holds the program's files, so
// scripts and setups from before keep working; else the data folder: xdgDataHome/vormid,
// or home/.local/share/vormid when xdgDataHome is empty or relative. Creates nothing.
// Throws std::runtime_error with the reason when no folder can be decided.
WorkingFolder chooseWorkingFolder(const std::optional<QString>& option, const QString& currentFolder,
                                  const QString& xdgDataHome, const QString& home);

// Decides the folder from the process's current directory and environment
// (chooseWorkingFolder). Creates nothing: a command that only reads finds no data folder, and
// no catalogue, where none is.
WorkingFolder findWorkingFolder(const std::optional<QString>& option);

// The same, and creates the data folder when it is the choice, as the XDG rule asks: readable
// by the user alone. Throws std::runtime_error with the reason when that fails.
WorkingFolder prepareWorkingFolder(const std::optional<QString>& option);

} // namespace vormid::templates
