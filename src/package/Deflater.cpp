#include "package/Deflater.h"

#include "package/PackageError.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vormid::package {

namespace {

constexpr std::size_t kWindow = 32 * 1024; // deflate's look-back distance

} // namespace

struct Deflater::Stream
{
    Stream(int level, Effort effort)
        : level(level)
        , effort(effort)
    {
    }
    ~Stream()
    {
        if (zlibStarted)
            deflateEnd(&z);
        if (whole)
            libdeflate_free_compressor(whole);
        if (wholeQuick)
            libdeflate_free_compressor(wholeQuick);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The zlib stream, set up when first needed: a short stream never needs it.
    z_stream& zlib()
    {
        if (!zlibStarted) {
            // Negative window bits: raw deflate, without the zlib header a zip entry does not have.
            if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                throw PackageError("Не удалось начать сжатие данных");
            zlibStarted = true;
        } else if (deflateReset(&z) != Z_OK) {
            throw PackageError("Ошибка сжатия данных");
        }
        return z;
    }

    // A stream compressed whole goes to libdeflate in one call, faster than zlib; zlib is
    // kept for the chunks of a longer stream, which need a dictionary and a flush that ends on
    // a byte. Quick is for a stream that fits in one chunk.
    libdeflate_compressor* wholeCompressor(std::size_t size)
    {
        const bool quick = effort == Effort::Quick && size <= kChunkSize;
        libdeflate_compressor*& compressor = quick ? wholeQuick : whole;
        if (!compressor) {
            // For zlib's default, level 6, libdeflate's level 7: its 6 is faster still but
            // writes 3-6 % more bytes of a document's text, its 7 a little fewer than zlib.
            // The other levels are taken as they are.
            compressor = libdeflate_alloc_compressor(quick ? kQuickLevel : level < 0 || level == 6 ? 7 : level);
            if (!compressor)
                throw PackageError("Не удалось начать сжатие данных");
        }
        return compressor;
    }

    // Room for at least size bytes of output, keeping what it held: kept with the stream and
    // never cleared, so that only the pages the output fills are ever touched.
    char* room(std::size_t size)
    {
        if (scratchSize < size) {
            std::unique_ptr<char[]> larger(new char[size]);
            if (scratchSize > 0)
                std::memcpy(larger.get(), scratch.get(), scratchSize);
            scratch = std::move(larger);
            scratchSize = size;
        }
        return scratch.get();
    }

    int level;
    Effort effort;
    libdeflate_compressor* whole = nullptr;
    libdeflate_compressor* wholeQuick = nullptr;
    std::unique_ptr<char[]> scratch;
    std::size_t scratchSize = 0;

private:
    z_stream z{};
    bool zlibStarted = false;
};

// Setting up a compressor allocates and clears some hundreds of KB, more than compressing a
// page of text costs; so a thread keeps the streams it has finished with (deflateReset makes them
// as new) for the next Deflater it runs.
class Deflater::StreamCache
{
public:
    static std::unique_ptr<Deflater::Stream> take(int level, Effort effort)
    {
        std::vector<std::unique_ptr<Deflater::Stream>>& kept = streams();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if ((*it)->level == level && (*it)->effort == effort) {
                std::unique_ptr<Deflater::Stream> stream = std::move(*it);
                kept.erase(it);
                return stream;
            }
        }
        return std::make_unique<Deflater::Stream>(level, effort);
    }

    static void give(std::unique_ptr<Deflater::Stream> stream)
    {
        std::vector<std::unique_ptr<Deflater::Stream>>& kept = streams();
        if (stream && kept.size() < kKept)
            kept.push_back(std::move(stream));
    }

private:
    static constexpr std::size_t kKept = 2;

    static std::vector<std::unique_ptr<Deflater::Stream>>& streams()
    {
        thread_local std::vector<std::unique_ptr<Deflater::Stream>> kept;
        return kept;
    }
};

// One chunk of the stream: its bytes, the bytes before it, and what compressing made of them.
struct Deflater::Job
{
    std::string input;
    std::size_t inputSize = 0;
    std::string dictionary;
    bool last = false;

    std::string output;
    std::uint32_t crc = 0;
    std::exception_ptr error;
    bool done = false; // guarded by the pool's mutex

    void run(Stream& stream)
    {
        inputSize = input.size();
        crc = libdeflate_crc32(0, input.data(), input.size());
        if (last && dictionary.empty()) {
            libdeflate_compressor* compressor = stream.wholeCompressor(input.size());
            const std::size_t bound = libdeflate_deflate_compress_bound(compressor, input.size());
            char* room = stream.room(bound);
            const std::size_t used = libdeflate_deflate_compress(compressor, input.data(), input.size(), room, bound);
            if (used == 0)
                throw PackageError("Ошибка сжатия данных");
            output.assign(room, used);
            std::string().swap(input);
            return;
        }
        // Setting up or resetting clears zlib's 64 KB hash table, so only a stream that uses it
        // pays for it.
        z_stream& z = stream.zlib();
        if (!dictionary.empty()
            && deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()))
                   != Z_OK)
            throw PackageError("Ошибка сжатия данных");
        // A chunk is at most kChunkSize bytes, so its bound fits; the sync flush's empty
        // stored block and the loop below cover the rest.
        std::size_t capacity = deflateBound(&z, static_cast<uLong>(input.size())) + 64;
        char* room = stream.room(capacity);
        std::size_t used = 0;
        z.next_in = reinterpret_cast<Bytef*>(input.data());
        z.avail_in = static_cast<uInt>(input.size());
        // Every chunk but the last ends byte-aligned with an empty stored block, so the next
        // chunk's data can follow it directly.
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (used == capacity) {
                capacity *= 2;
                room = stream.room(capacity);
            }
            z.next_out = reinterpret_cast<Bytef*>(room + used);
            z.avail_out = static_cast<uInt>(capacity - used);
            const int result = deflate(&z, flush);
            used = capacity - z.avail_out;
            if (result == Z_STREAM_END)
                break;
            if (result != Z_OK && result != Z_BUF_ERROR)
                throw PackageError("Ошибка сжатия данных");
            if (!last && z.avail_in == 0 && z.avail_out != 0)
                break;
        }
        output.assign(room, used);
        input.clear(); // its room goes back to the Deflater for a later chunk
        std::string().swap(dictionary);
    }
};

// Threads that compress jobs, each with its own zlib stream.
class Deflater::Pool
{
public:
    Pool(int level, unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i)
            m_streams.push_back(std::make_unique<Stream>(level, Effort::Usual)); // zlib's alone
        try {
            for (unsigned i = 0; i < threads; ++i)
                m_threads.emplace_back([this, i] { work(*m_streams[i]); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~Pool() { stop(); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    std::size_t threads() const { return m_threads.size(); }

    void push(Job& job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(&job);
        }
        m_work.notify_one();
    }

    void wait(const Job& job)
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&job] { return job.done; });
    }

private:
    void work(Stream& stream)
    {
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    return;
                job = m_queue.front();
                m_queue.pop_front();
            }
            try {
                job->run(stream);
            } catch (...) {
                job->error = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                job->done = true;
            }
            m_done.notify_all();
        }
    }

    // Jobs still queued are dropped: the stream they belong to is being abandoned.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    std::vector<std::unique_ptr<Stream>> m_streams;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Job*> m_queue;
    bool m_stopping = false;
};

Deflater::Deflater(int level, std::size_t expected, Effort effort)
    : m_level(level)
    , m_stream(StreamCache::take(level, effort))
{
    m_crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    // A document's text deflates to about an eighth of its size: the output seldom moves as it
    // grows, and holds little room it does not fill.
    m_output.reserve(expected / 8);
    // A stream of a few megabytes is kept whole for one call of libdeflate at the end: less
    // CPU than zlib's chunks on other threads (a sixth less for a 2.6 MB document.xml) and a
    // little smaller, for a longer wall time than the chunks' (some 15 ms at 2.6 MB). Should
    // it grow beyond the bound after all, it goes on in chunks from there.
    if (expected > kChunkSize && expected + expected / 8 <= kWholeUpTo) {
        m_chunkLimit = kWholeUpTo;
        m_chunk.reserve(expected + expected / 8);
    }
}

Deflater::~Deflater()
{
    m_pool.reset(); // the threads may still be using the jobs
    StreamCache::give(std::move(m_stream));
}

void Deflater::write(const char* data, std::size_t size)
{
    if (m_finished)
        throw PackageError("Сжатие данных уже завершено");
    m_size += size;
    while (size > 0) {
        // A short stream grows its chunk as it comes; a long one takes a whole chunk at once.
        if (m_pool && m_chunk.capacity() < kChunkSize)
            m_chunk.reserve(kChunkSize);
        const std::size_t taken = std::min(size, m_chunkLimit - m_chunk.size());
        m_chunk.append(data, taken);
        data += taken;
        size -= taken;
        // A full chunk waits for the next byte: only finish() knows which one is the last.
        if (size > 0 && m_chunk.size() == m_chunkLimit) {
            submit(false);
            m_chunkLimit = kChunkSize;
        }
    }
}

void Deflater::submit(bool last)
{
    auto job = std::make_unique<Job>();
    job->input = std::move(m_chunk);
    m_chunk = std::string();
    if (!m_spare.empty()) {
        // A chunk's room again: memory the process has touched already.
        m_chunk = std::move(m_spare.back());
        m_spare.pop_back();
    }
    job->dictionary = std::move(m_window);
    job->last = last;
    if (!last) {
        const std::size_t kept = std::min(kWindow, job->input.size());
        m_window.assign(job->input, job->input.size() - kept, kept);
    }

    if (!m_pool && !last) {
        // Threads only pay off when there is a second core to run them.
        const unsigned cores = std::thread::hardware_concurrency();
        if (cores >= 2)
            m_pool = std::make_unique<Pool>(m_level, std::min(cores, 4u));
    }
    if (!m_pool || last) {
        // The calling thread compresses the last chunk itself while the pool finishes the rest.
        job->run(*m_stream);
        job->done = true; // never shared with the pool
        m_jobs.push_back(std::move(job));
        if (!m_pool)
            collectOldest();
        return;
    }
    // A bounded number of chunks in flight keeps memory flat however long the stream is; one
    // more than the threads keeps them busy, and the rooms of the chunks done come back soon
    // enough to be written again instead of fresh memory.
    while (m_jobs.size() >= m_pool->threads() + 1)
        collectOldest();
    m_pool->push(*job);
    m_jobs.push_back(std::move(job));
}

void Deflater::collectOldest()
{
    Job& job = *m_jobs.front();
    if (m_pool)
        m_pool->wait(job);
    if (job.error)
        std::rethrow_exception(job.error);
    append(job);
    if (job.input.capacity() >= kChunkSize)
        m_spare.push_back(std::move(job.input));
    m_jobs.pop_front();
}

void Deflater::append(const Job& job)
{
    m_output += job.output;
    m_crc = static_cast<std::uint32_t>(crc32_combine(m_crc, job.crc, static_cast<z_off_t>(job.inputSize)));
}

std::uint32_t Deflater::crc() const
{
    if (!m_finished)
        throw PackageError("Ошибка сжатия данных: контрольная сумма известна только в конце");
    return m_crc;
}

std::string Deflater::finish()
{
    if (!m_finished) {
        submit(true);
        while (!m_jobs.empty())
            collectOldest();
        m_finished = true;
        m_pool.reset();
    }
    return std::move(m_output);
}

} // namespace vormid::package
