#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vormid::package {

// The bytes of an inflated part. A large one is mapped anew with transparent huge pages
// asked for: first touching its memory then costs a page fault for every 2 MB instead of
// every 4 kB, which on a virtual machine is most of the time it takes to inflate.
class PartBuffer
{
public:
    PartBuffer() = default;
    // size bytes, not initialised; throws std::bad_alloc.
    explicit PartBuffer(std::size_t size);
    explicit PartBuffer(std::string_view bytes);
    // Takes the bytes of a string over, without a copy.
    explicit PartBuffer(std::string&& bytes);
    ~PartBuffer();
    PartBuffer(PartBuffer&& other) noexcept;
    PartBuffer& operator=(PartBuffer&& other) noexcept;
    PartBuffer(const PartBuffer&) = delete;
    PartBuffer& operator=(const PartBuffer&) = delete;

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return {m_data, m_size}; }
    operator std::string_view() const { return view(); }

private:
    void release() noexcept;

    char* m_data = nullptr;
    std::size_t m_size = 0;
    void* m_mapping = nullptr; // when mapped: the whole mapping
    std::size_t m_mappingSize = 0;
    std::string* m_owned = nullptr; // when taken over from a string
};

} // namespace vormid::package
