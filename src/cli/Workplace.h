#pragma once

// Where a command works: the working folder that --workdir or the environment names
// (templates/WorkingFolder.h), the settings files there, and the catalogue that --database or
// db.txt names. The folder is decided when a command first asks for it, once its arguments are
// known to be right; nothing is created unless the command writes. The process's current
// directory is never changed: files named on the command line are the user's, read from where
// vormid-cli was started.

#include "templates/WorkingFolder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vormid::store {
class StoreLocation;
class TemplateStore;
}

namespace vormid::cli {

class Workplace
{
public:
    Workplace(std::optional<QString> workdir, std::optional<QString> database);
    ~Workplace();
    Workplace(const Workplace&) = delete;
    Workplace& operator=(const Workplace&) = delete;

    // The working folder, decided; it may not exist yet (the user's data folder before the
    // first command that writes). Throws std::runtime_error when no folder can be decided.
    const QString& folder();
    // The same, made when it is the user's data folder: for a command that writes there.
    const QString& preparedFolder();
    // A file of the working folder: the database, a settings file.
    QString filePath(const QString& name);

    // The template folder way.txt names; empty when none is chosen.
    QString templateFolderSetting();
    // The folder way.txt (way_doc.txt) names. Throw std::runtime_error with the message for
    // the user when none is chosen or it is not there.
    QString templateFolder();
    QString documentFolder();

    // The catalogue: --database when given, else the one db.txt names.
    store::StoreLocation catalogueLocation();
    // For a command that only reads it: none when it is not there (no file, or a server's
    // database without our tables), for reading never creates a catalogue.
    std::unique_ptr<store::TemplateStore> catalogueToRead();
    // For a command that changes it: made when missing, with the working folder.
    std::unique_ptr<store::TemplateStore> catalogueToChange();

    // The field columns of the client template of that name (templates::fieldColumns), from
    // the catalogue read.
    QStringList fieldColumns(const QString& templateName);

private:
    QString configuredFolder(const QString& settingFile, const QString& what);

    std::optional<QString> m_workdir;
    std::optional<QString> m_database;
    std::optional<templates::WorkingFolder> m_folder;
    bool m_prepared = false;
};

// The keys of the templates of that name in a catalogue read (none: no catalogue), as the
// store compares names; refuses with the message for the user when there is none.
QList<qint64> keysOf(store::TemplateStore* store, const QString& name);

} // namespace vormid::cli
