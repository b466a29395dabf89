#pragma once

// The LibreOffice profiles of this program's own, kept between runs in the user's cache folder
// ($XDG_CACHE_HOME/vormid/libreoffice/N, folders of mode 0700): a conversion then pays neither
// for a new profile nor for the checks LibreOffice runs when it takes a start for its first.
// Never the user's own LibreOffice profile: a LibreOffice the user has open neither sees ours
// nor is disturbed by it. Each profile is locked while in use, so that programs running at once
// (the windows, vormid-cli, processes converting side by side) take different ones.

#include "templates/ExternalProgram.h"

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

namespace vormid::templates {

using Deadline = std::chrono::steady_clock::time_point;

// How long is left until deadline, at least 1 ms.
std::chrono::milliseconds remainingUntil(Deadline deadline);

// The folder of the kept profiles: $XDG_CACHE_HOME/vormid/libreoffice.
QString officeProfilesFolder();

class OfficeProfile
{
public:
    // How many profiles the cache folder keeps at most.
    static constexpr int keptProfiles = 8;

    // The first free profile of the cache folder, locked for this object's life (the lock of a
    // program that died is taken over). A LibreOffice of ours still running on it (its program
    // was killed) is killed. When the cache folder cannot be used (not a private
    // folder of this user's, not writable, every profile taken), a new profile in a temporary
    // folder that goes with the object.
    static std::unique_ptr<OfficeProfile> take();

    ~OfficeProfile();
    OfficeProfile(const OfficeProfile&) = delete;
    OfficeProfile& operator=(const OfficeProfile&) = delete;

    bool isKept() const { return !m_temporary; }
    // The profile's own folder: LibreOffice's profile is its "profile" folder, and a
    // LibreOffice kept running on it keeps its files beside.
    QString folder() const { return m_folder; }
    // For soffice: -env:UserInstallation=file:///…/profile.
    QString userInstallation() const;

    // Makes a kept profile ready for a conversion: a missing one is made by a start of
    // LibreOffice that ends at once, and the version of LibreOffice is recorded in it when it is
    // not, so that LibreOffice does not take every start for its first one after an upgrade (it
    // then runs drawing self-tests that cost most of a second). Returns the run that failed, a
    // start that did not end by deadline among them; nothing when the profile is ready.
    std::optional<ProgramRun> prepare(const QString& soffice, Deadline deadline);

    // Removes the profile (a broken one): LibreOffice makes it anew at its next start.
    void rebuild();

private:
    OfficeProfile() = default;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QTemporaryDir> m_temporary;
};

} // namespace vormid::templates
