// Editing a stored template in the registration window: the window filled with it (its
// categories built as the user builds them, their names left open to change, each with a "×"
// that removes it or one of its fields), its changes saved, or the template deleted.

#include "registration/TForm2.h"

#include "app/BlockArea.h"
#include "app/Controls.h"
#include "app/Ui.h"
#include "forms/FieldKind.h"
#include "registration/CategoryBlocks.h"
#include "store/TemplateStore.h"
#include "templates/Catalogue.h"
#include "templates/TemplateEditing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace vormid {

void TForm2::startEditing(qint64 key)
{
    templates::NewTemplate stored = templates::storedTemplate(m_catalogue.store(), m_catalogue.templateFolder(), key);
    m_edited = Edited{key, std::move(stored)};
    m_editResult = EditResult::Unchanged;
    setWindowTitle(QStringLiteral("Изменение шаблона"));
    Bt_creates->setText(QStringLiteral("Сохранить"));
    Bt_delete->show();
}

void TForm2::finishEditing()
{
    m_edited.reset();
    setWindowTitle(QStringLiteral("Внесение шаблона"));
    Bt_creates->setText(QStringLiteral("Создать"));
    Bt_delete->hide();
    P_cat->setEnabled(true);
}

void TForm2::fillWithStored()
{
    const templates::NewTemplate& stored = m_edited->stored;
    // Long names from their start.
    Ed_naz->setText(stored.name);
    Ed_naz->setCursorPosition(0);
    M_opis->setPlainText(stored.description);
    // Its document is the loaded source; a missing one has to be replaced by a new source.
    Ed_way->setText(stored.sourceDocument);
    if (!stored.sourceDocument.isEmpty() && QFileInfo(stored.sourceDocument).isFile()) {
        Ed_way->setEnabled(false);
        m_way_c = true;
    }
    if (stored.kind != store::clientKind()) {
        // A standard template has no categories: its name, description and document only.
        P_cat->setEnabled(false);
        return;
    }
    for (const templates::NewCategory& category : stored.categories)
        addStoredCategory(category);
    if (m_way_c)
        loadAnchorsOf(stored.sourceDocument);
    Ed_naz->setFocus();
}

void TForm2::saveEdited()
{
    const bool client = m_edited->stored.kind == store::clientKind();
    // The names of stored categories stayed open to change: none may have been emptied.
    for (ui::Panel* block : ui::childrenOfKind<ui::Panel>(P_cat)) {
        for (QLineEdit* edit : ui::childrenOfKind<QLineEdit>(block)) {
            const int tag = ui::tagOf(edit);
            if ((tag == ui::kFieldEditTag || tag == ui::kCategoryNameTag) && edit->text().isEmpty()) {
                ui::showMessage(QStringLiteral("Вы заполнили не все поля области"));
                return;
            }
        }
    }
    if (client && !fieldsAgreeOrAccepted())
        return;
    templates::NewTemplate edited = enteredTemplate();
    edited.kind = m_edited->stored.kind;
    // A new source is made into the template's document as registering makes it; a standard
    // document is copied as it is.
    templates::updateTemplate(m_catalogue.store(), m_catalogue.templateFolder(), m_edited->key, edited,
                              client ? templates::SourceCopy::Saved : templates::SourceCopy::Verbatim);
    m_editResult = EditResult::Saved;
    Bt_exitClick();
}

void TForm2::Bt_deleteClick()
{
    if (!m_edited)
        return;
    const QString question = QStringLiteral("Удалить шаблон «%1»? Его документ будет перемещён в корзину.")
                                 .arg(m_edited->stored.name);
    if (!ui::askYesNo(question, ui::Answer::No))
        return;
    templates::deleteTemplate(m_catalogue.store(), m_catalogue.templateFolder(), m_edited->key);
    m_editResult = EditResult::Deleted;
    Bt_exitClick();
}

// ---------------------------------------------------------------- the stored categories

using namespace registration;


void TForm2::addStoredCategory(const templates::NewCategory& category)
{
    // Built as the user builds a category, on the empty block at the bottom: named, its
    // fields added one after the other, finished. Stored names pass as they are.
    const QList<ui::Panel*> blocks = ui::childrenOfKind<ui::Panel>(P_cat);
    Q_ASSERT(!blocks.isEmpty()); // the window always ends with an empty block
    ui::Panel* block = blocks.last();
    create_categoryclick(ui::childrenOfKind<QPushButton>(block).constFirst());
    QLineEdit* nameEdit = ui::childrenOfKind<QLineEdit>(block).constLast();
    nameEdit->setText(category.name);
    block->findChild<QCheckBox*>(QStringLiteral("table_category"), Qt::FindDirectChildrenOnly)->setChecked(category.repeating);
    confirmCategoryName(block, nameEdit, ui::childrenOfKind<QPushButton>(block).constFirst());
    for (qsizetype i = 0; i < category.fields.size(); ++i) {
        const QList<QPushButton*> buttons = ui::childrenOfKind<QPushButton>(block);
        addFieldRowAndButtons(block, buttons.isEmpty() ? kFirstRowY : buttons.constFirst()->y());
        QLineEdit* fieldEdit = nullptr;
        for (QLineEdit* edit : ui::childrenOfKind<QLineEdit>(block)) {
            if (ui::tagOf(edit) == ui::kFieldEditTag)
                fieldEdit = edit;
        }
        fieldEdit->setText(category.fields.at(i));
        fieldEdit->setCursorPosition(0); // a long name from its start
        chooseStoredType(block, fieldEdit, category.types.value(i));
    }
    finishBlock(block);
    makeBlockEditable(block);
}

void TForm2::chooseStoredType(ui::Panel* block, const QLineEdit* fieldEdit, const QString& stored)
{
    for (QComboBox* type : ui::childrenOfKind<QComboBox>(block)) {
        if (type->y() != fieldEdit->y())
            continue;
        // A kind by its name, whatever its letter case; a type this program does not know is
        // offered as it is stored, so that saving keeps it.
        if (const std::optional<forms::FieldKind> kind = forms::kindNamed(stored.toStdString())) {
            const std::string_view name = forms::kindName(*kind);
            type->setCurrentText(QString::fromUtf8(name.data(), qsizetype(name.size())));
        } else if (!stored.isEmpty()) {
            type->addItem(stored);
            type->setCurrentIndex(type->count() - 1);
        }
    }
}

void TForm2::makeBlockEditable(ui::Panel* block)
{
    const auto addRemover = [this, block](const char* name, int rowY, const QString& tip,
                                          void (TForm2::*handler)(QWidget*)) {
        auto* remover = new QToolButton(block);
        remover->setObjectName(QLatin1String(name));
        remover->setText(QStringLiteral("×"));
        remover->setToolTip(tip);
        remover->setAutoRaise(true);
        remover->setGeometry(kRemoveX, rowY, kRemoveSize, kRemoveSize);
        remover->show();
        connect(remover, &QToolButton::clicked, this,
                [this, remover, handler] { ui::guarded([this, remover, handler] { (this->*handler)(remover); }); });
    };
    // The names of a stored category stay open to change: its name in an edit where the
    // label stood, its field names enabled.
    for (QLabel* label : ui::childrenOfKind<QLabel>(block)) {
        if (ui::tagOf(label) != ui::kCategoryNameTag)
            continue;
        QLineEdit* name = addEdit(block, "ed_name_category", label->pos(), 300, ui::kCategoryNameTag);
        name->setText(label->text());
        name->setCursorPosition(0);
        name->stackUnder(label); // the label's place among the block's controls, too
        delete label;
    }
    addRemover("remove_category", kCategoryRowY, QStringLiteral("Удалить категорию"), &TForm2::removeCategoryClick);
    for (QLineEdit* edit : ui::childrenOfKind<QLineEdit>(block)) {
        if (ui::tagOf(edit) != ui::kFieldEditTag)
            continue;
        edit->setEnabled(true);
        addRemover("remove_pole", edit->y(), QStringLiteral("Удалить поле"), &TForm2::removeFieldClick);
    }
    blocksChanged();
}

void TForm2::removeFieldClick(QWidget* sender)
{
    ui::Panel* block = blockOf(sender);
    // The row's controls go, and the rows below it move up into its place.
    const int rowY = sender->y();
    for (QWidget* control : ui::childrenOfKind<QWidget>(block)) {
        if (control->y() == rowY)
            ui::detachAndDelete(control);
        else if (control->y() > rowY)
            control->move(control->x(), control->y() - kRowHeight);
    }
    setBlockHeight(block, block->height() - kRowHeight);
    shiftBlocksBelow(ui::tagOf(block), -kRowHeight);
    blocksChanged();
}

void TForm2::removeCategoryClick(QWidget* sender)
{
    ui::Panel* block = blockOf(sender);
    const int contentY = ui::tagOf(block);
    const int freed = block->height() + kBlockGap;
    ui::detachAndDelete(block);
    shiftBlocksBelow(contentY, -freed);
    // Without a finished category the template cannot be saved until one is made.
    bool finishedLeft = false;
    for (ui::Panel* other : ui::childrenOfKind<ui::Panel>(P_cat)) {
        for (QWidget* control : ui::childrenOfKind<QWidget>(other))
            finishedLeft = finishedLeft || ui::tagOf(control) == ui::kCategoryNameTag;
    }
    if (!finishedLeft)
        m_cat_c = false;
    blocksChanged();
}

void TForm2::shiftBlocksBelow(int contentY, int delta)
{
    for (ui::Panel* block : ui::childrenOfKind<ui::Panel>(P_cat)) {
        if (ui::tagOf(block) <= contentY)
            continue;
        ui::setTag(block, ui::tagOf(block) + delta);
        block->move(block->x(), block->y() + delta);
    }
}

} // namespace vormid
