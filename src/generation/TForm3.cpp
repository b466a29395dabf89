#include "TForm3.h"

#include "BlockLayout.h"
#include "app/Controls.h"
#include "app/Look.h"
#include "app/TForm1.h"
#include "app/Ui.h"
#include "store/TemplateStore.h"

#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

#include <cmath>

namespace vormid {

namespace {

template <class Control>
Control* place(Control* control, const char* name, const QRect& geometry)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// The toolkit's drop shadow: an offset of `distance` toward `direction` degrees.
void addDropShadow(QWidget* widget, qreal distance, qreal direction, qreal softness, qreal opacity)
{
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    const qreal radians = direction * M_PI / 180.0;
    shadow->setOffset(distance * std::cos(radians), distance * std::sin(radians));
    shadow->setBlurRadius(softness * 10.0);
    shadow->setColor(QColor(0, 0, 0, int(std::lround(opacity * 255))));
    widget->setGraphicsEffect(shadow);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* button = place(new QPushButton(text, parent), name, geometry);
    // Enter in an edit must neither cancel nor save.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TForm3::TForm3(TForm1& form1, QWidget* parent)
    : ModalWindow(parent)
    , m_form1(form1)
{
    buildStatic();
}

TForm3::~TForm3() = default;

void TForm3::buildStatic()
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Формирование шаблона"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(643, 481);

    // Created in this order so that the header and the footer are drawn over the content.
    P_osn = place(new ui::Panel(this), "P_osn", QRect(0, 56, 649, 385));
    ScrollBar1 = place(new QScrollBar(Qt::Vertical, P_osn), "ScrollBar1", QRect(622, 0, 18, 385));
    ScrollBar1->setRange(0, 0);
    ScrollBar1->setSingleStep(0);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ui::guarded([this] { ScrollBar1Change(); }); });

    P_glav = place(new ui::Panel(this), "P_glav", QRect(0, 0, 641, 57));
    ui::applyStyle(P_glav, ui::Style::PushPanel);
    addDropShadow(P_glav, 3, 45, 0.3, 0.2);
    Panel10 = place(new ui::Panel(P_glav), "Panel10", QRect(0, 0, 641, 57));
    ui::fillLightGray(Panel10);
    Label1 = place(new QLabel(QStringLiteral("Шаблон:"), P_glav), "Label1", QRect(16, 16, 65, 17));
    L_name = place(new QLabel(P_glav), "L_name", QRect(72, 16, 201, 17));
    Label2 = place(new QLabel(QStringLiteral("Название документа"), P_glav), "Label2", QRect(288, 16, 120, 25));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->hide();
    Ed_naz = place(new QLineEdit(P_glav), "Ed_naz", QRect(416, 16, 209, 22));
    Ed_naz->hide();

    Panel2 = place(new ui::Panel(this), "Panel2", QRect(0, 440, 641, 41));
    ui::applyStyle(Panel2, ui::Style::PushPanel);
    addDropShadow(Panel2, 3, 45, 0.3, 0.6);
    Panel1 = place(new ui::Panel(Panel2), "Panel1", QRect(0, 0, 641, 41));
    ui::fillLightGray(Panel1);
    Button4 = makeButton(Panel2, "Button4", QStringLiteral("Отмена"), QRect(16, 16, 80, 22));
    Button1 = makeButton(Panel2, "Button1", QStringLiteral("Сохранить и открыть"), QRect(264, 16, 137, 22));
    Button2 = makeButton(Panel2, "Button2", QStringLiteral("Сохранить и печать"), QRect(408, 16, 121, 22));
    Button3 = makeButton(Panel2, "Button3", QStringLiteral("Сохранить"), QRect(536, 16, 80, 22));
    connect(Button4, &QPushButton::clicked, this, [this] { ui::guarded([this] { Button4Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { ui::guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { ui::guarded([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { ui::guarded([this] { Button3Click(); }); });
}

void TForm3::setTemplateName(const QString& name)
{
    L_name->setText(name);
}

QList<ui::Panel*> TForm3::blocks() const
{
    return ui::childrenOfKind<ui::Panel>(P_osn);
}

QList<QLineEdit*> TForm3::fieldEdits() const
{
    QList<QLineEdit*> result;
    for (ui::Panel* block : blocks())
        result.append(ui::childrenOfKind<QLineEdit>(block));
    return result;
}

void TForm3::FormShow()
{
    using namespace generation;
    store::TemplateStore& store = m_form1.store();

    const bool standard = store.get_template_kind(m_doc) == store::standardKind();
    Label2->setVisible(!standard);
    Ed_naz->setVisible(!standard);

    ScrollBar1->setValue(0);
    const QList<store::CategoryRow> categories = store.list_categories(L_name->text());
    ui::Panel* previous = nullptr;
    for (const store::CategoryRow& category : categories) {
        m_skr = float(ScrollBar1->value());

        const int y = previous ? ui::tagOf(previous) + previous->height() + blockGap : 0;
        auto* block = new ui::Panel(P_osn);
        block->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        block->setGeometry(0, y, blockWidth, 40);
        ui::setTag(block, y);

        auto* name = new QLabel(category.name, block);
        name->setGeometry(categoryLabelX, categoryLabelY, categoryLabelWidth, 20);
        name->setToolTip(category.name);

        const QStringList fields = store.list_fields(category.id);
        const BlockPlan plan = planBlock(int(fields.size()));
        block->resize(blockWidth, plan.height);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const FieldPlace& where = plan.fields.at(i);
            auto* edit = new QLineEdit(block);
            edit->setGeometry(where.edit);
            edit->setToolTip(fields.at(i));
            if (where.caption) {
                auto* caption = new QLabel(fields.at(i), block);
                caption->setGeometry(*where.caption);
                caption->setToolTip(fields.at(i));
            }
        }
        block->show();

        ScrollBar1->setMaximum(scrollMaximumFor(y + block->height()));
        previous = block;
    }

    // Tab leads from the document name through the fields in anchor order, then to the buttons.
    QWidget* before = Ed_naz;
    for (QLineEdit* edit : fieldEdits()) {
        setTabOrder(before, edit);
        before = edit;
    }
}

void TForm3::ScrollBar1Change()
{
    const int value = ScrollBar1->value();
    m_check = float(value) > m_skr;
    m_skr = float(value);
    // Scrolling back up leaves every block one unit lower than scrolling down to the same
    // value does; kept as the program has always shown it.
    const int shift = m_check ? 0 : 1;
    for (ui::Panel* block : blocks())
        block->move(block->x(), ui::tagOf(block) - value + shift);
}

void TForm3::freeBlocks()
{
    for (ui::Panel* block : blocks())
        ui::detachAndDelete(block);
}

void TForm3::Button4Click()
{
    freeBlocks();
    reject();
}

void TForm3::FormClose()
{
    Button4Click();
}

void TForm3::done(int result)
{
    // Every way out of the window frees the blocks.
    freeBlocks();
    QDialog::done(result);
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TForm3::closeEvent(QCloseEvent* event)
{
    ui::guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

} // namespace vormid
