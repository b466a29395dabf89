#pragma once

// Something to try the program on: two standard and two client templates, a document
// folder, and the settings and database of a working folder that point at them.

#include <QString>
#include <QStringList>

namespace vormid::templates {

struct SampleWorkspace
{
    QString templateFolder;        // <folder>/templates, with its "Стандартный пакет"
    QString documentFolder;        // <folder>/documents, empty
    QString database;              // the database of the working folder
    QStringList createdTemplates;  // template documents written
    QStringList keptTemplates;     // template documents that were already there, left as they were
};

// Creates the template and document folders in `folder`, the template documents in them
// (a document already there is kept), and in `workingFolder` the two settings files naming
// the folders and the catalogue listing the four templates, all or nothing, a crash included
// (templates/CatalogueChange.h). A catalogue file that is not there is built aside and comes
// last, so a failure leaves none; one that is there but holds no template (made by an earlier
// start, or by vormid-cli init) gets the templates in one transaction. Throws
// std::runtime_error, changing nothing, when the working folder's catalogue holds templates,
// a settings file names another folder than the sample's, or db.txt names a catalogue on a
// server; and with the reason when a
// folder or file cannot be written.
SampleWorkspace createSampleWorkspace(const QString& workingFolder, const QString& folder);

// Whether workingFolder is as a first start finds it, when the program offers the sample: no
// template folder chosen yet (no way.txt), no catalogue on a server (no db.txt), and no
// template in its catalogue file, or no such file. A catalogue file that cannot be read is no
// first start: the main window says what is wrong with it.
bool isFirstStart(const QString& workingFolder);

} // namespace vormid::templates
