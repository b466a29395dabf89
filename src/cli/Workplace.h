#pragma once

// Where a command works: the working folder that --workdir or the environment names
// (templates/WorkingFolder.h), and the settings files there. The folder is decided when a
// command first asks for it, once its arguments are known to be right; nothing is created
// unless the command writes into it. The process's current directory is never changed: files
// named on the command line are the user's, read from where vormid-cli was started.

#include "templates/WorkingFolder.h"

#include <QString>

#include <optional>

namespace vormid::cli {

class Workplace
{
public:
    explicit Workplace(std::optional<QString> workdir);

    // The working folder, decided; it may not exist yet (the user's data folder before the
    // first command that writes). Throws std::runtime_error when no folder can be decided.
    const QString& folder();
    // The same, made when it is the user's data folder: for a command that writes there.
    const QString& preparedFolder();
    // A file of the working folder: the database, a settings file.
    QString filePath(const QString& name);

    // The template folder way.txt names; empty when none is chosen.
    QString templateFolderSetting();
    // The folder way.txt (way_doc.txt) names. Throws std::runtime_error with the message for
    // the user when none is chosen or it is not there.
    QString templateFolder();
    QString documentFolder();

private:
    QString configuredFolder(const QString& settingFile, const QString& what);

    std::optional<QString> m_workdir;
    std::optional<templates::WorkingFolder> m_folder;
    bool m_prepared = false;
};

} // namespace vormid::cli
