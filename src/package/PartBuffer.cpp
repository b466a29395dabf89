/*
 * Holds a part's bytes in one of three kinds of storage: an anonymous mapping, a heap block or a
 * string taken over. The constructors choose the kind, and release() tells it from which of
 * m_owned and m_mapping is set, so at most one of the two may be non-null. A move hands over all
 * the fields and leaves the source empty, so that the storage is freed once.
 */
#include "package/PartBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace vormid::package {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Smaller parts come from the heap. From a huge page up, a part is touched in a few faults
// instead of one every 4 KB.
constexpr std::size_t kMapFrom = kHugePage;

} // namespace

PartBuffer::PartBuffer(std::size_t size)
    : m_size(size)
{
    if (size >= kMapFrom) {
        // One huge page more than needed, so that the buffer can start on a huge page.
        const std::size_t mapped = (size + 2 * kHugePage - 1) / kHugePage * kHugePage;
        // For 3 MB this maps 6 MB: rounding the start up loses less than 2 MB, and more than 4 MB
        // remain. A mapping that fails is no error, since the heap is tried next.
        void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping != MAP_FAILED) {
            m_mapping = mapping;
            m_mappingSize = mapped;
            const auto start = (reinterpret_cast<std::uintptr_t>(mapping) + kHugePage - 1) / kHugePage * kHugePage;
            m_data = reinterpret_cast<char*>(start);
#ifdef MADV_HUGEPAGE
            ::madvise(m_data, mapped - (start - reinterpret_cast<std::uintptr_t>(mapping)), MADV_HUGEPAGE);
#endif
            return;
        }
    }
    // malloc(0) may return null, which would look like a failure, so one byte is asked for.
    m_data = static_cast<char*>(std::malloc(size > 0 ? size : 1));
    if (!m_data)
        throw std::bad_alloc();
}

PartBuffer::PartBuffer(std::string_view bytes)
    : PartBuffer(bytes.size())
{
    if (!bytes.empty())
        std::memcpy(m_data, bytes.data(), bytes.size());
}

PartBuffer::PartBuffer(std::string&& bytes)
    : m_owned(new std::string(std::move(bytes)))
{
    // The string is held by pointer so that its characters keep their address when the buffer
    // moves, even those of a short string stored within the string object.
    m_data = m_owned->data();
    m_size = m_owned->size();
}

PartBuffer::~PartBuffer()
{
    release();
}

PartBuffer::PartBuffer(PartBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapping(std::exchange(other.m_mapping, nullptr))
    , m_mappingSize(std::exchange(other.m_mappingSize, 0))
    , m_owned(std::exchange(other.m_owned, nullptr))
{
}

PartBuffer& PartBuffer::operator=(PartBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mappingSize = std::exchange(other.m_mappingSize, 0);
        m_owned = std::exchange(other.m_owned, nullptr);
    }
    return *this;
}

void PartBuffer::release() noexcept
{
    // The string comes first: m_data then points into it and must not reach free().
    if (m_owned)
        delete m_owned;
    else if (m_mapping)
        ::munmap(m_mapping, m_mappingSize);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapping = nullptr;
    m_mappingSize = 0;
    m_owned = nullptr;
}

} // namespace vormid::package
