#pragma once

// Hands items from several producer threads to one consumer, with at most a given number of
// them waiting at a time: a producer that finds the queue full waits for room, so that work
// done ahead never piles up. The consumer may take them in groups: a sync of the disk costs
// about as much for one document as for dozens.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <iterator>
#include <mutex>
#include <vector>

namespace vormid::templates {

template <typename T>
class BoundedQueue
{
public:
    // producers: how many threads put items in; the queue ends once each has called
    // producerDone(). takeAll() waits for together items, unless the first has waited
    // patience, or no more are coming.
    BoundedQueue(std::size_t capacity, int producers, std::size_t together = 1,
                 std::chrono::milliseconds patience = std::chrono::milliseconds(0))
        : m_capacity(capacity)
        , m_producers(producers)
        , m_together(std::max<std::size_t>(1, std::min(together, capacity)))
        , m_patience(patience)
    {
    }

    // Waits for room and queues item. False when the queue is closed: item is then left as it
    // is, the caller's.
    bool push(T&& item)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_items.size() < m_capacity || m_closed; });
        if (m_closed)
            return false;
        if (m_items.empty())
            m_firstAt = std::chrono::steady_clock::now();
        m_items.push_back(std::move(item));
        // The consumer waits for the first item, then for enough of them.
        if (m_items.size() == 1 || m_items.size() == m_together)
            m_ready.notify_one();
        return true;
    }

    // The calling producer puts no more items in.
    void producerDone()
    {
        const std::lock_guard lock(m_mutex);
        --m_producers;
        m_ready.notify_one();
    }

    // Waits until items are queued or every producer is done, then until together are (or the
    // first has waited patience, or no more are coming), and takes all that are queued, in the
    // order they came. Empty once every producer is done and nothing is left.
    std::vector<T> takeAll()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_items.empty() || m_producers == 0; });
        m_ready.wait_until(lock, m_firstAt + m_patience,
                           [&] { return m_items.size() >= m_together || m_producers == 0 || m_closed; });
        std::vector<T> taken(std::make_move_iterator(m_items.begin()), std::make_move_iterator(m_items.end()));
        m_items.clear();
        m_room.notify_all();
        return taken;
    }

    // Takes no more items: pushes waiting for room, and every later one, return false. What is
    // queued stays for takeAll().
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_room.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready; // items queued, or a producer done
    std::condition_variable m_room;  // room made, or the queue closed
    std::deque<T> m_items;
    const std::size_t m_capacity;
    int m_producers;
    const std::size_t m_together;
    const std::chrono::milliseconds m_patience;
    std::chrono::steady_clock::time_point m_firstAt; // when the first item now queued came
    bool m_closed = false;
};

} // namespace vormid::templates
