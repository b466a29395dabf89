#include "registration/TForm2.h"

#include "app/BlockArea.h"
#include "app/Busy.h"
#include "app/Controls.h"
#include "app/Look.h"
#include "app/Ui.h"
#include "app/Widgets.h"
#include "docx/AnchorScan.h"
#include "store/TemplateStore.h"
#include "templates/PathRules.h"
#include "templates/AnchorReport.h"
#include "templates/FieldChecks.h"
#include "templates/Catalogue.h"
#include "templates/DocxConversion.h"
#include "templates/TemplateFields.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QShowEvent>
#include <QtMath>

#include <algorithm>
#include <exception>
#include <memory>

namespace vormid {

namespace {

using ui::guardedSlot;
using ui::makeButton;
using ui::makePanel;

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr int kBarWidth = 641;
constexpr int kHeaderHeight = 105;
constexpr int kMemoWidth = 265;
constexpr int kMemoLowHeight = 25;
constexpr int kMemoHighHeight = 100;
// The anchor line: two lines of the window's type above the name and the description, from
// the header's top, clear of their captions.
const QRect kAnchorLine(64, 0, 537, 28);

// Opens the document and reads its anchors on a thread of its own, so that a large document
// does not freeze the window: it keeps painting, and input waits until the reading ends.
// The description box shows whole lines: the part of a line that its height cannot hold is
// left blank rather than shown cut, at either of its heights.
class DescriptionEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const int inside = height() - 2 * frameWidth();
        const int margin = qCeil(document()->documentMargin());
        const int line = QFontMetrics(font()).lineSpacing();
        const int lines = std::max(1, (inside - margin) / line);
        // What is left over goes above and below the lines alike.
        const int spare = std::max(0, inside - margin - lines * line);
        setViewportMargins(0, spare / 2, 0, spare - spare / 2);
        QPlainTextEdit::resizeEvent(event);
    }
};

engine::AnchorScan scanAside(const QString& path)
{
    std::optional<engine::AnchorScan> scan;
    ui::runAside([&] { scan = templates::scanDocument(path); }, QEventLoop::ExcludeUserInputEvents);
    return std::move(*scan);
}

// The document at path as a template takes it in: a document of another word processor is
// made into a .docx by LibreOffice meanwhile, which takes seconds, under a busy window.
templates::TemplateSource takeIn(QWidget* window, const QString& path)
{
    std::optional<templates::TemplateSource> source;
    if (templates::foreignFormatOfFile(path) == engine::ForeignFormat::None)
        return templates::TemplateSource(path);
    ui::runBusy(window, QStringLiteral("LibreOffice преобразует документ в формат Word (.docx)…"),
                [&] { source.emplace(path); });
    return std::move(*source);
}

} // namespace

TForm2::TForm2(templates::Catalogue& catalogue, QWidget* parent)
    : ModalWindow(parent)
    , m_catalogue(catalogue)
{
    buildLayout();
}

TForm2::~TForm2() = default;

void TForm2::buildLayout()
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Внесение шаблона"));
    // A tool window: a title and a close button, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    // Created in stacking order: the header and the footer lie over the category area, so
    // a block scrolled past its edges goes under them.
    P_cat = makePanel(this, "P_cat", QRect(0, 104, kBarWidth, 297));
    m_blocks = new ui::BlockArea(P_cat, QRect(620, 0, 18, 297));
    ScrollBar1 = m_blocks->bar();
    connect(ScrollBar1, &QScrollBar::valueChanged, this, guardedSlot([this] { ScrollBar1Change(); }));

    Panel1 = makePanel(this, "Panel1", QRect(0, 0, kBarWidth, kHeaderHeight));
    ui::applyStyle(Panel1, ui::Style::PushPanel);
    ui::addDropShadow(Panel1, ui::kRegistrationHeaderShadow, "ShadowEffect1");
    Panel10 = ui::makeBackground(Panel1, "Panel10", QRect(0, 0, 649, 105));
    L_naz = ui::makeLabel(Panel1, "L_naz", QStringLiteral("Название"), QRect(64, 32, 73, 17));
    Ed_naz = ui::makeEdit(Panel1, "Ed_naz", QRect(64, 56, 193, 25));
    L_opis = ui::makeLabel(Panel1, "L_opis", QStringLiteral("Краткое описание"), QPoint(336, 32));
    M_opis = new DescriptionEdit(Panel1);
    M_opis->setObjectName(QStringLiteral("M_opis"));
    // "memostyle"
    M_opis->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #a0a0a0; background: white; }")
                          + ui::focusRingSheet("QPlainTextEdit"));
    M_opis->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    M_opis->setTabChangesFocus(true);
    M_opis->setGeometry(336, 55, kMemoWidth, kMemoLowHeight);
    M_opis->installEventFilter(this);
    L_yakor = ui::makeLabel(Panel1, "L_yakor", QString(), kAnchorLine);
    L_yakor->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Panel2 = makePanel(this, "Panel2", QRect(0, 400, kBarWidth, 80));
    ui::applyStyle(Panel2, ui::Style::PushPanel);
    ui::addDropShadow(Panel2, ui::kFooterShadow, "ShadowEffect2");
    Panel3 = ui::makeBackground(Panel2, "Panel3", QRect(0, 0, kBarWidth, 81));
    Ed_way = ui::makeEdit(Panel2, "Ed_way", QRect(24, 8, 425, 22));
    Ed_way->installEventFilter(this);
    // Disabled once loaded, it still shows which document.
    ui::keepTextReadable(Ed_way);
    Bt_obzor = makeButton(Panel2, "Bt_obzor", QStringLiteral("Обзор"), QPoint(456, 8));
    Bt_podg = makeButton(Panel2, "Bt_podg", QStringLiteral("Подгрузить"), QPoint(544, 8));
    Bt_creates = makeButton(Panel2, "Bt_creates", QStringLiteral("Создать"), QRect(88, 40, 145, 30));
    Bt_exit = makeButton(Panel2, "Bt_exit", QStringLiteral("Отмена"), QRect(400, 40, 145, 30));
    // Between "Создать" and "Отмена", shown only while a stored template is edited.
    Bt_delete = makeButton(Panel2, "Bt_delete", QStringLiteral("Удалить шаблон"), QRect(244, 40, 145, 30));
    Bt_delete->hide();

    connect(Bt_obzor, &QPushButton::clicked, this, guardedSlot([this] { Bt_obzorClick(); }));
    connect(Bt_podg, &QPushButton::clicked, this, guardedSlot([this] { Bt_podgClick(); }));
    connect(Bt_creates, &QPushButton::clicked, this, guardedSlot([this] { Bt_createsClick(); }));
    connect(Bt_exit, &QPushButton::clicked, this, guardedSlot([this] { Bt_exitClick(); }));
    connect(Bt_delete, &QPushButton::clicked, this, guardedSlot([this] { Bt_deleteClick(); }));

    blocksChanged(); // the keyboard's order
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TForm2::closeEvent(QCloseEvent* event)
{
    ui::guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TForm2::done(int result)
{
    // accept() and reject() end a showing without a close event.
    ui::guarded([this] { clearWindow(); });
    QDialog::done(result);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
    if (watched == M_opis) {
        if (event->type() == QEvent::FocusIn)
            ui::guarded([this] { M_opisEnter(); });
        else if (event->type() == QEvent::FocusOut && reason() != Qt::PopupFocusReason)
            ui::guarded([this] { M_opisExit(); });
    } else if (watched == Ed_way) {
        if (event->type() == QEvent::FocusIn && reason() != Qt::PopupFocusReason)
            ui::guarded([this] { Ed_wayEnter(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::FormShow()
{
    Ed_naz->setFocus();
    ScrollBar1->setValue(0);
    m_blocks->rememberValue();
    // The scroll range is left as earlier showings grew it.
    openEmptyBlock(10);
    if (m_edited)
        fillWithStored();
    blocksChanged();
}

void TForm2::FormClose()
{
    // The reset's own close request does nothing while the window is already closing.
    Bt_exitClick();
}

void TForm2::Bt_exitClick()
{
    clearWindow();
    close();
}

void TForm2::clearWindow()
{
    // Every block with all its controls; the scroll bar stays, with its value and range.
    m_blocks->removeBlocks();
    Ed_naz->clear();
    M_opis->clear();
    Ed_way->clear();
    Ed_way->setEnabled(true);
    P_cat->setEnabled(true);
    m_way_c = false;
    m_cat_c = false;
    ++m_clears;
    setLoadedAnchors(std::nullopt);
    m_source.reset();
}

void TForm2::Bt_obzorClick()
{
    const std::optional<QString> file = ui::chooseOpenFile(QStringLiteral("Документы (*.docx *.doc *.odt *.rtf)"));
    if (!file)
        return;
    Ed_way->setText(*file);
    m_way_c = false;
    setLoadedAnchors(std::nullopt);
    m_source.reset();
}

void TForm2::Bt_podgClick()
{
    if (Ed_way->text().isEmpty()) {
        ui::showMessage(QStringLiteral("Пожалуйста введите путь к документу"));
        return;
    }
    // The load converts a document of another format, proves that the document opens, and
    // reads its anchors for the anchor line.
    const unsigned clears = m_clears;
    std::optional<templates::TemplateSource> source;
    std::optional<engine::AnchorScan> anchors;
    try {
        source.emplace(takeIn(this, Ed_way->text()));
    } catch (const std::exception& e) {
        if (clears == m_clears)
            ui::showMessage(QString::fromUtf8(e.what()));
        return;
    }
    try {
        if (clears == m_clears)
            anchors = scanAside(source->document());
    } catch (const std::exception&) {
        if (clears == m_clears)
            ui::showMessage(QStringLiteral("Введите корректный путь - файл не найден"));
        return;
    }
    // The window was closed while the document was read.
    if (clears != m_clears)
        return;
    Ed_way->setEnabled(false);
    m_way_c = true;
    setLoadedAnchors(std::move(anchors));
    m_source = std::move(source);
    if (m_source->converted())
        ui::showMessage(m_source->convertedMessage());
}

void TForm2::Ed_wayEnter()
{
    m_way_c = false;
    setLoadedAnchors(std::nullopt);
    m_source.reset();
}

void TForm2::loadAnchorsOf(const QString& path)
{
    // Read in place, not aside: the window is being laid out and not shown yet, and a
    // nested event loop here could run what waits for its showing before it is ready.
    try {
        setLoadedAnchors(templates::scanDocument(path));
    } catch (const std::exception&) {
        setLoadedAnchors(std::nullopt);
    }
}

void TForm2::setLoadedAnchors(std::optional<engine::AnchorScan> anchors)
{
    m_anchors = anchors ? std::make_unique<const engine::AnchorScan>(std::move(*anchors)) : nullptr;
    updateAnchorLine();
}

void TForm2::updateAnchorLine()
{
    if (!m_anchors) {
        L_yakor->clear();
        L_yakor->setToolTip(QString());
        return;
    }
    const int fields = enteredFieldCount();
    const templates::AnchorReport report = templates::checkAnchors(*m_anchors, enteredTemplate().categories);
    QString comparison = report.problems.join(QStringLiteral("; "));
    if (report.agrees() && fields > 0)
        comparison = QStringLiteral("Полей: %1, якорей: %1 — совпадают").arg(fields);
    // Each line cut to the width; the whole report in the tooltip.
    const QFontMetrics metrics = L_yakor->fontMetrics();
    const int width = L_yakor->width();
    QStringList lines{metrics.elidedText(report.document, Qt::ElideRight, width)};
    if (!comparison.isEmpty())
        lines.append(metrics.elidedText(comparison, Qt::ElideRight, width));
    L_yakor->setText(lines.join(QLatin1Char('\n')));
    L_yakor->setToolTip((QStringList{report.document} + report.problems).join(QLatin1Char('\n')));
    L_yakor->setStyleSheet(report.agrees() ? QString() : QStringLiteral("color: #a00000;"));
}

void TForm2::M_opisEnter()
{
    M_opis->resize(kMemoWidth, kMemoHighHeight);
    fitHeaderToDescription();
}

void TForm2::M_opisExit()
{
    M_opis->resize(kMemoWidth, kMemoLowHeight);
    fitHeaderToDescription();
}

void TForm2::fitHeaderToDescription()
{
    // The header clips its children. While the description reaches below it, the header
    // grows to hold it and a mask keeps the rest of the growth see-through, for the eye and
    // the mouse, so the description alone covers the top of the category area.
    const QRect memo = M_opis->geometry();
    if (memo.bottom() >= kHeaderHeight) {
        Panel1->resize(kBarWidth, memo.bottom() + 1);
        Panel1->setMask(QRegion(0, 0, kBarWidth, kHeaderHeight) + QRegion(memo));
    } else {
        Panel1->clearMask();
        Panel1->resize(kBarWidth, kHeaderHeight);
    }
}

// ---------------------------------------------------------------- what the window holds

int TForm2::enteredFieldCount() const
{
    int count = 0;
    for (QObject* child : P_cat->children()) {
        if (auto* block = qobject_cast<ui::Panel*>(child)) {
            for (QObject* control : block->children()) {
                if (auto* edit = qobject_cast<QLineEdit*>(control); edit && ui::tagOf(edit) == ui::kFieldEditTag)
                    ++count;
            }
        }
    }
    return count;
}

QString TForm2::fieldType(const QWidget* block, const QWidget* fieldEdit)
{
    // The kind box of a field stands in its row.
    for (const QComboBox* type : block->findChildren<QComboBox*>(QStringLiteral("type_pole"), Qt::FindDirectChildrenOnly)) {
        if (type->y() == fieldEdit->y())
            return type->currentText();
    }
    return QStringLiteral("Текст");
}

templates::NewTemplate TForm2::enteredTemplate() const
{
    // A loaded document of another format gives its conversion.
    const QString document = m_source ? m_source->document() : Ed_way->text();
    templates::NewTemplate entered{templates::enteredName(Ed_naz->text()), M_opis->toPlainText(), store::clientKind(), {},
                                   document};
    for (QObject* child : P_cat->children()) {
        auto* block = qobject_cast<ui::Panel*>(child);
        if (!block)
            continue;
        std::optional<templates::NewCategory> category;
        for (QObject* control : block->children()) {
            if (ui::tagOf(control) != ui::kCategoryNameTag)
                continue;
            // A label once confirmed; an edit in a stored category.
            if (auto* label = qobject_cast<QLabel*>(control))
                category = templates::NewCategory{label->text(), {}};
            else if (auto* edit = qobject_cast<QLineEdit*>(control))
                category = templates::NewCategory{edit->text(), {}};
        }
        for (QObject* control : block->children()) {
            if (auto* edit = qobject_cast<QLineEdit*>(control); edit && ui::tagOf(edit) == ui::kFieldEditTag) {
                Q_ASSERT(category); // a block has fields only once its name is confirmed
                category->fields.append(edit->text());
                category->types.append(fieldType(block, edit));
            }
        }
        if (category) {
            if (const auto* table = block->findChild<QCheckBox*>(QStringLiteral("table_category"), Qt::FindDirectChildrenOnly))
                category->repeating = table->isChecked();
        }
        if (category)
            entered.categories.append(*category);
    }
    return entered;
}

QList<forms::FieldKind> TForm2::enteredKinds() const
{
    QList<forms::FieldKind> kinds;
    for (const templates::NewCategory& category : enteredTemplate().categories) {
        for (const QString& type : category.types)
            kinds.append(templates::kindOf(type));
    }
    return kinds;
}

} // namespace vormid
