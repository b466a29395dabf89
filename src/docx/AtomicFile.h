#pragma once

#include "docx/ByteSink.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vormid::engine {

// Writes a file so that it appears whole or not at all: the bytes go to a temporary file in
// the target's folder, which commit() flushes to disk and renames over the target. Until
// then an existing target is untouched; a writer destroyed without commit() leaves nothing.
//
// The temporary file (".<target name>.<16 hex digits>.tmp") stays locked (flock) while it is
// written. A writer killed outright cannot remove its file, so each new AtomicFile first
// removes the files of that pattern in its folder that nobody holds locked.
class AtomicFile : public ByteSink
{
public:
    // Creates the temporary file; throws EngineError when the folder does not take it.
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const char* data, std::size_t size) override;

    // Reads the temporary file once it is written in full, before it takes the target's
    // place; throws EngineError when the file is not what it should be.
    using Check = std::function<void(const std::filesystem::path& written)>;
    // Flushes the temporary file to disk, runs check on it, and renames it onto the target.
    // A target that exists keeps its permissions (and its owner, where the process may give
    // it); a new file gets those the umask leaves.
    void commit(const Check& check = {});

    const std::filesystem::path& target() const { return m_target; }
    // Whether writing failed (the message named the file already).
    bool failed() const { return m_failed; }

    // Writes bytes to path atomically in one call.
    static void writeFile(const std::filesystem::path& path, const char* data, std::size_t size);

private:
    void flushBuffer();
    void writeAll(const char* data, std::size_t size);
    [[noreturn]] void fail(const char* what, int error);
    void discard() noexcept;

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    bool m_failed = false;
    std::string m_buffer;
};

} // namespace vormid::engine
