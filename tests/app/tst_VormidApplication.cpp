// The last line of defence: an exception that leaves an event handler is shown to the user
// and the program goes on.

#include "FakeSeams.h"
#include "app/VormidApplication.h"

#include <QEvent>
#include <QTest>

#include <stdexcept>

namespace {

class Throwing : public QObject
{
public:
    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            ++handled;
            throw std::runtime_error("Не удалось прочитать «x.docx»");
        }
        return QObject::event(event);
    }
};

} // namespace

class tst_VormidApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exceptionFromAnEventIsReported();
};

void tst_VormidApplication::exceptionFromAnEventIsReported()
{
    vormid::test::FakeSeams seams;
    Throwing receiver;
    QEvent event(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&receiver, &event), false);
    QCOMPARE(seams.messages, QStringList{QStringLiteral("Не удалось прочитать «x.docx»")});

    // Posted events too, and the loop goes on with the next one.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QTRY_COMPARE(receiver.handled, 3);
    QCOMPARE(seams.messages.size(), 3);
}

int main(int argc, char* argv[])
{
    vormid::ui::VormidApplication app(argc, argv);
    tst_VormidApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_VormidApplication.moc"
