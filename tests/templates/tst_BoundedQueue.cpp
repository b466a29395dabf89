// The queue between the batch's workers and the thread that commits their documents: every
// item arrives once, each producer's in its order, never more than the capacity waiting; a
// closed queue turns items away, leaving them with their producer, and releases producers
// waiting for room.

#include "templates/BoundedQueue.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using vormid::templates::BoundedQueue;

class tst_BoundedQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyItemArrivesInItsProducersOrder_data();
    void everyItemArrivesInItsProducersOrder();
    void closedQueueTurnsItemsAway();
};

void tst_BoundedQueue::everyItemArrivesInItsProducersOrder_data()
{
    QTest::addColumn<int>("producers");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("together"); // taken at least so many at a time, but the last
    QTest::newRow("one producer, room for one") << 1 << 1 << 1;
    QTest::newRow("four producers, room for three") << 4 << 3 << 1;
    QTest::newRow("eight producers, room for all") << 8 << 10000 << 1;
    QTest::newRow("four producers, taken by the dozen") << 4 << 64 << 12;
}

void tst_BoundedQueue::everyItemArrivesInItsProducersOrder()
{
    QFETCH(int, producers);
    QFETCH(int, capacity);
    QFETCH(int, together);
    constexpr int kItems = 500; // by each producer
    // Long enough that a group is never taken for its first item's wait.
    BoundedQueue<std::pair<int, int>> queue(std::size_t(capacity), producers, std::size_t(together), std::chrono::minutes(1));
    std::atomic<int> refused{0};
    std::vector<std::jthread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&queue, &refused, p] {
            for (int i = 0; i < kItems; ++i)
                refused += queue.push({p, i}) ? 0 : 1;
            queue.producerDone();
        });
    }
    // A failed check leaves with items unread: closed, the queue lets the producers finish.
    const auto closing = qScopeGuard([&queue] { queue.close(); });
    std::vector<int> next(std::size_t(producers), 0);
    int received = 0;
    for (auto batch = queue.takeAll(); !batch.empty(); batch = queue.takeAll()) {
        QVERIFY(batch.size() <= std::size_t(capacity));
        if (received + int(batch.size()) < producers * kItems)
            QVERIFY2(batch.size() >= std::size_t(together), qPrintable(QString::number(batch.size())));
        for (const auto& [p, i] : batch) {
            QCOMPARE(i, next[std::size_t(p)]);
            ++next[std::size_t(p)];
            ++received;
        }
    }
    QCOMPARE(received, producers * kItems);
    QCOMPARE(refused.load(), 0);
    QVERIFY(queue.takeAll().empty());
}

void tst_BoundedQueue::closedQueueTurnsItemsAway()
{
    BoundedQueue<std::unique_ptr<int>> queue(2, 1);
    auto item = std::make_unique<int>(1);
    QVERIFY(queue.push(std::move(item)));
    QVERIFY(queue.push(std::make_unique<int>(2)));
    // The queue is full: this push waits for room until the queue is closed (or, started
    // after the close, is turned away at once), and its item stays with the producer.
    bool pushed = true;
    auto waiting = std::make_unique<int>(3);
    std::jthread producer([&] {
        pushed = queue.push(std::move(waiting));
        queue.producerDone();
    });
    queue.close();
    producer.join();
    QVERIFY(!pushed);
    QVERIFY(waiting && *waiting == 3);
    // What was queued before stays for the consumer, and then the queue ends.
    const auto queued = queue.takeAll();
    QCOMPARE(queued.size(), std::size_t(2));
    QCOMPARE(*queued.at(0), 1);
    QCOMPARE(*queued.at(1), 2);
    QVERIFY(queue.takeAll().empty());
    QVERIFY(!queue.push(std::make_unique<int>(4)));
}

QTEST_GUILESS_MAIN(tst_BoundedQueue)
#include "tst_BoundedQueue.moc"
