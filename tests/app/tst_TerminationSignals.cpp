// SIGTERM, SIGINT and SIGHUP end the run cleanly, also from inside a modal window's loop.

#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <csignal>

using vormid::ui::TerminationSignals;

class tst_TerminationSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsEveryLoopWithZero_data();
    void endsEveryLoopWithZero();
    void previousHandlersComeBack();
};

void tst_TerminationSignals::endsEveryLoopWithZero_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_TerminationSignals::endsEveryLoopWithZero()
{
    QFETCH(int, signal);
    // Must exist before the signal is raised: under the default action the signal would end the
    // test process itself.
    TerminationSignals termination;
    bool innerReturned = false;
    // The signal comes while a nested loop runs, as a modal window's does.
    QTimer::singleShot(0, this, [&] {
        QEventLoop inner;
        // Queued before inner.exec() but run by it, so the signal is raised with both loops
        // active.
        QTimer::singleShot(0, this, [signal] { std::raise(signal); });
        inner.exec();
        innerReturned = true;
    });
    QTimer guard;
    // If the signal ends nothing, the run stops after 20 seconds with code 3 and fails the
    // comparison with 0 instead of hanging.
    connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(3); });
    guard.start(20000);

    QCOMPARE(QCoreApplication::exec(), 0);
    // Shows that the nested loop gave control back to its caller, and did not merely end along
    // with the program.
    QVERIFY(innerReturned);
    QVERIFY(termination.received());
}

void tst_TerminationSignals::previousHandlersComeBack()
{
    // With a null new action, sigaction only reads the current one, so these queries leave the
    // handler as it is.
    struct sigaction before = {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        TerminationSignals termination;
        struct sigaction during = {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &during), 0);
        QVERIFY(during.sa_handler != before.sa_handler);
        QVERIFY(!termination.received());
    }
    // Read after the inner scope has closed, when the destructor must have put the earlier handler
    // back.
    struct sigaction after = {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &after), 0);
    QVERIFY(after.sa_handler == before.sa_handler);
}

QTEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_TerminationSignals.moc"
