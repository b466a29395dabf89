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
// the folders and the database listing the four templates, all or nothing, a crash included
// (templates/CatalogueChange.h); the database comes last, so a failure leaves none. Throws
// std::runtime_error, changing nothing, when `workingFolder` already has a database; and with
// the reason when a folder or file cannot be written.
SampleWorkspace createSampleWorkspace(const QString& workingFolder, const QString& folder);

} // namespace vormid::templates
