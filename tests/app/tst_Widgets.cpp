// What the three windows share: the drop shadows of their bars, from the one factory, as the
// layouts give them (a blur of 20 pixels per unit of softness); the questions' buttons.

#include "util/FakeSeams.h"
#include "util/TemplateWorkspace.h"
#include "util/TestMain.h"

#include "app/TForm1.h"
#include "app/Ui.h"
#include "generation/TForm3.h"
#include "registration/TForm2.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <algorithm>

#include <cmath>
#include <numbers>

using namespace vormid;

// Each check is a pair: a slot ending in _data fills a table, and Qt Test runs the slot of the
// matching name once per row. The expected numbers are worked out here from the row's raw values,
// so the factory is held against a second calculation.
class tst_Widgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shadows_data();
    void shadows();
    void questionDefault_data();
    void questionDefault();
};

void tst_Widgets::shadows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("direction");
    QTest::addColumn<double>("softness");
    QTest::addColumn<double>("opacity");
    QTest::newRow("main window, kind bar") << "Form1" << "P_type" << 3.0 << 45.0 << 0.3 << 0.6;
    QTest::newRow("registration, header") << "Form2" << "Panel1" << 1.0 << 3.0 << 0.2 << 0.6;
    QTest::newRow("registration, footer") << "Form2" << "Panel2" << 3.0 << 45.0 << 0.3 << 0.6;
    QTest::newRow("filling, header") << "Form3" << "P_glav" << 3.0 << 45.0 << 0.3 << 0.2;
    QTest::newRow("filling, footer") << "Form3" << "Panel2" << 3.0 << 45.0 << 0.3 << 0.6;
}

void tst_Widgets::shadows()
{
    QFETCH(QString, window);
    QFETCH(QString, panel);
    QFETCH(double, distance);
    QFETCH(double, direction);
    QFETCH(double, softness);
    QFETCH(double, opacity);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    // The main window comes first because the other two take it by reference, and it outlives them
    // since locals are destroyed in reverse order.
    TForm1 form1(workspace.path());
    TForm2 form2(form1);
    TForm3 form3(form1);

    const QList<QWidget*> windows{&form1, &form2, &form3};
    const auto found = std::find_if(windows.begin(), windows.end(), [&](QWidget* w) { return w->objectName() == window; });
    // A failed check returns from the slot, so a misspelt window name never leads to dereferencing
    // the end iterator.
    QVERIFY(found != windows.end());
    auto* bar = (*found)->findChild<QWidget*>(panel);
    QVERIFY(bar);
    // The cast gives null both for a bar without an effect and for an effect of another kind.
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(bar->graphicsEffect());
    QVERIFY(shadow);
    const double radians = direction * std::numbers::pi / 180;
    // Distance and direction are polar: 3 at 45 degrees gives about (2.12, 2.12), right and down,
    // as y grows downwards.
    QCOMPARE(shadow->offset(), QPointF(distance * std::cos(radians), distance * std::sin(radians)));
    // A softness of 0.3 gives a radius of 6, and 0.2 gives 4.
    QCOMPARE(shadow->blurRadius(), softness * 20);
    // Alpha is a whole number, so it is rounded: 0.6 gives 153 and 0.2 gives 51.
    QCOMPARE(shadow->color(), QColor(0, 0, 0, qRound(opacity * 255)));
}

void tst_Widgets::questionDefault_data()
{
    QTest::addColumn<bool>("yesByDefault");
    QTest::addColumn<QString>("pressedByEnter");
    QTest::newRow("a question that loses nothing") << true << "Да";
    QTest::newRow("a question whose yes loses something") << false << "Нет";
}

// The real box, answered by Enter: what its default button is decides the answer.
void tst_Widgets::questionDefault()
{
    QFETCH(bool, yesByDefault);
    QFETCH(QString, pressedByEnter);
    const ui::Seams none = ui::installSeams({});
    QString pressed;
    // Queued before the question is asked, because askYesNo blocks until the box is answered; the
    // timer fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QVERIFY(box->defaultButton());
        // Read before the key is sent, as Enter closes the box.
        pressed = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const bool answer = ui::askYesNo(QStringLiteral("Заменить?"), yesByDefault ? ui::Answer::Yes : ui::Answer::No);
    // Put back before the comparisons, since a failed one returns from the slot at once.
    ui::installSeams(none);
    QCOMPARE(pressed, pressedByEnter);
    QCOMPARE(answer, yesByDefault);
}

VORMID_TEST_MAIN(tst_Widgets)
#include "tst_Widgets.moc"
