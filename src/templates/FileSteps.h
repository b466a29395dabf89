#pragma once

// Single steps on the files of templates, each a system call or two, shared by adding and
// editing templates. A failure throws std::runtime_error with the message for the user.

#include <QString>

#include <string>

namespace vormid::templates {

// The path as the system takes it.
std::string nativePath(const QString& path);
// The system's reason for error, in the user's language.
QString systemReason(int error);
// Removes the file at path; a file that is not there is no failure.
void removeFile(const QString& path);
// Whether link() failed with error because the file system has no hard links.
bool withoutHardLinks(int error);
// Gives the file at from the name to, never over a file that is there: false when to is
// taken, and from keeps its name.
bool moveNoReplace(const QString& from, const QString& to);

} // namespace vormid::templates
