#pragma once

// Hands items from several producer threads to one consumer, with at most a given number of
// them waiting at a time: a producer that finds the queue full waits for room, so that work
// done ahead never piles up.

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
    // producerDone().
    BoundedQueue(std::size_t capacity, int producers)
        : m_capacity(capacity)
        , m_producers(producers)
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
        m_items.push_back(std::move(item));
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

    // Waits until items are queued or every producer is done, and takes all that are queued,
    // in the order they came. Empty once every producer is done and nothing is left.
    std::vector<T> takeAll()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_items.empty() || m_producers == 0; });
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
    bool m_closed = false;
};

} // namespace vormid::templates
