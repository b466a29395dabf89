#pragma once

#include "package/ByteSink.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vormid::package {

// Compresses what is written to it as raw deflate data (as a zip entry holds it), keeping
// the CRC-32 and the size of the uncompressed bytes.
//
// Deflating is most of the cost of saving a filled document, so a long stream is cut into
// chunks that other threads compress while the caller goes on writing (as pigz does): each
// chunk is primed with the 32 KB before it and ends on a byte boundary, so the chunks
// joined are one deflate stream, barely larger than zlib's own. At most a few chunks wait
// at a time. A stream shorter than one chunk, or expected to stay under a few megabytes, is
// compressed whole in the calling thread, which costs less CPU.
class Deflater : public ByteSink
{
public:
    // How a stream that fits in one chunk is compressed. Quick is for many documents written
    // at once: a page of a document's text in a third of the usual time, for some 7 % more
    // compressed bytes (the batch's 24 kB document.xml: 0.13 against 0.40 ms, 2,973 against
    // 2,688 bytes). A longer stream is compressed as usual either way: zlib's level 4 would
    // write a third more bytes of a long document's text.
    enum class Effort { Usual, Quick };

    // expected: about how many bytes will be written, when known.
    explicit Deflater(int level = -1, std::size_t expected = 0, Effort effort = Effort::Usual);
    ~Deflater() override;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void write(const char* data, std::size_t size) override;
    // Ends the stream and hands over the compressed bytes.
    std::string finish();

    // The CRC-32 of the uncompressed bytes; known once finish() has returned (the chunks'
    // CRCs are combined as they come back), so asking earlier throws.
    std::uint32_t crc() const;
    std::uint64_t size() const { return m_size; }

    static constexpr std::size_t kChunkSize = 256 * 1024;
    static constexpr std::size_t kWholeUpTo = 3 * 1024 * 1024; // compressed in one call when expected under it
    static constexpr int kQuickLevel = 4; // libdeflate's, for Effort::Quick

private:
    struct Job;
    struct Stream;
    class StreamCache;
    class Pool;

    void submit(bool last);
    void collectOldest();
    void append(const Job& job);

    int m_level;
    std::unique_ptr<Stream> m_stream; // compresses in the calling thread
    std::size_t m_chunkLimit = kChunkSize; // kWholeUpTo while a stream expected short enough is kept whole
    std::string m_chunk;              // written bytes not yet handed to a job
    std::string m_window;             // the last 32 KB handed over: the next chunk's dictionary
    std::vector<std::string> m_spare; // rooms of chunks compressed, for the chunks to come
    std::deque<std::unique_ptr<Job>> m_jobs; // handed over, in stream order
    std::unique_ptr<Pool> m_pool;     // started with the first full chunk; stopped before m_jobs go
    std::string m_output;
    std::uint32_t m_crc = 0;
    std::uint64_t m_size = 0;
    bool m_finished = false;
};

} // namespace vormid::package
