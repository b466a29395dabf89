// The filling window's cards: each category block with fields has two small buttons in the
// free space left of its name, "Заполнить…" (the fields from a card the user picks) and
// "Запомнить" (the block's values kept as a card); the header's free line below the template's
// name says what each block was filled from and which of its fields no card row filled. A
// category that was filled from an own card is filled from it again when the window opens.
// A block remembers the card it was filled from in its properties "card", "cardTitle" and
// "cardVersion", and its part of the header's line in "cardLine"; each field edit carries its
// field's name (generation/FieldEdits.h).

#include "generation/TForm3.h"

#include "app/Controls.h"
#include "app/Look.h"
#include "app/Ui.h"
#include "app/Widgets.h"
#include "cards/CardPicker.h"
#include "generation/FieldEdits.h"
#include "store/CardStore.h"
#include "templates/CardFill.h"
#include "templates/CardRules.h"
#include "templates/Catalogue.h"

#include <QLabel>
#include <QLineEdit>

namespace vormid {

namespace {

// Left of the category label (X 40), in every block's first line.
constexpr QRect kFillButton(2, 10, 18, 20);
// Starts where the fill button ends, 2 + 18 = 20, and ends at 38, two pixels short of the label.
constexpr QRect kRememberButton(20, 10, 18, 20);
// Below the template's name, clear of "Название документа" and its edit.
constexpr QRect kCardLine(16, 41, 609, 15);

// Names here and values in valuesOf both follow fieldEditsOf, so entry i of each list belongs to
// the same edit.
QStringList fieldNamesOf(const ui::Panel* block)
{
    QStringList names;
    for (const QWidget* edit : generation::fieldEditsOf(block))
        names << generation::fieldName(edit);
    return names;
}

QStringList valuesOf(const ui::Panel* block)
{
    QStringList values;
    for (const QWidget* edit : generation::fieldEditsOf(block))
        values << generation::fieldText(edit);
    return values;
}

QString categoryOf(const ui::Panel* block)
{
    return block->property("category").toString();
}

// The version is kept for B_rememberClick, which compares it with the stored card's to notice a
// save made in between.
void rememberCard(ui::Panel* block, const store::Card& card)
{
    block->setProperty("card", card.key);
    block->setProperty("cardTitle", card.title);
    block->setProperty("cardVersion", card.version);
}

// An invalid QVariant removes a dynamic property. The key then reads as 0, which B_rememberClick
// takes as no card. The field texts stay.
void forgetCard(ui::Panel* block)
{
    for (const char* property : {"card", "cardTitle", "cardVersion", "cardLine"})
        block->setProperty(property, QVariant());
}

} // namespace

void TForm3::buildCardLine()
{
    L_fill = ui::makeElidedLabel(P_glav, "L_fill", QString(), kCardLine);
}

// Rebuilds the whole line from the blocks, in their order; a block without a part adds nothing.
// Call it after changing a "cardLine", and only once buildCardLine has made L_fill.
void TForm3::showCardLine()
{
    QStringList parts;
    for (const ui::Panel* block : blocks()) {
        if (const QString part = block->property("cardLine").toString(); !part.isEmpty())
            parts << part;
    }
    L_fill->setText(parts.join(QStringLiteral("; ")));
}

void TForm3::addCardButtons(ui::Panel* block, const QString& category, const QStringList& fields)
{
    // Set before the early return, so that categoryOf also works for a block that gets no buttons.
    block->setProperty("category", category);
    if (fields.isEmpty())
        return;
    const auto button = [&](ui::GlyphButton::Glyph glyph, const char* name, const QString& text, const QRect& at,
                            void (TForm3::*handler)(ui::Panel*)) {
        auto* made = new ui::GlyphButton(glyph, text, block);
        made->setObjectName(QLatin1String(name));
        made->setGeometry(at);
        // Push buttons in a dialog are auto-default, so Enter in an edit could press one. With tab
        // focus alone, a click leaves the focus in the edit the user was in.
        made->setAutoDefault(false);
        made->setFocusPolicy(Qt::TabFocus);
        ui::applyStyle(made, ui::Style::AddToolButton);
        // The slot copies block and handler, as it runs long after this function has returned.
        connect(made, &QPushButton::clicked, this, ui::guardedSlot([this, block, handler] { (this->*handler)(block); }));
    };
    button(ui::GlyphButton::Glyph::Card, "B_fill", QStringLiteral("Заполнить…"), kFillButton, &TForm3::B_fillClick);
    button(ui::GlyphButton::Glyph::Keep, "B_remember", QStringLiteral("Запомнить"), kRememberButton, &TForm3::B_rememberClick);
}

// Shared by the automatic fill on opening and by B_fillClick. The names and current values go to
// templates::fillBlock, and its result comes back by field index. The block then remembers the
// card, so a later "Запомнить" offers to write to it.
void TForm3::fillBlockFrom(ui::Panel* block, const store::Card& card)
{
    const templates::BlockFill fill = templates::fillBlock(fieldNamesOf(block), valuesOf(block), card);
    const QList<QWidget*> edits = generation::fieldEditsOf(block);
    for (qsizetype i = 0; i < edits.size(); ++i) {
        // An edit that already holds the value is left alone, which keeps its cursor and undo
        // history and sends no needless change signal.
        if (generation::fieldText(edits[i]) != fill.values.value(i))
            generation::setFieldText(edits[i], fill.values.value(i));
    }
    rememberCard(block, card);
    // Both arguments go into one arg() call, so a "%2" inside a category name is not taken for a
    // placeholder.
    QString line = QStringLiteral("«%1» — из карточки «%2»").arg(categoryOf(block), card.title);
    if (!fill.unmatched.isEmpty())
        line += QStringLiteral(", нет в ней: «%1»").arg(fill.unmatched.join(QStringLiteral("», «")));
    block->setProperty("cardLine", line);
    showCardLine();
}

void TForm3::forgetFilledCards()
{
    for (ui::Panel* block : blocks())
        forgetCard(block);
    showCardLine();
}

// Needs the blocks built, their categories set and the template's name in L_name. Old card links
// are dropped first, so a block that finds no remembered card does not keep one from an earlier
// fill.
void TForm3::fillRememberedBlocks()
{
    forgetFilledCards();
    store::TemplateStore& store = m_catalogue.store();
    // value(0) gives 0 for an empty list, which stands for no stored template: nothing is filled.
    // Otherwise the first key is used, and B_fillClick needs it later to note the user's choice.
    m_templateKey = store.template_keys(L_name->text()).value(0);
    if (m_templateKey == 0)
        return;
    for (ui::Panel* block : blocks()) {
        if (fieldNamesOf(block).isEmpty())
            continue;
        if (const std::optional<store::Card> card = templates::rememberedCard(store.cards(), m_templateKey, categoryOf(block)))
            fillBlockFrom(block, *card);
    }
}

void TForm3::B_fillClick(ui::Panel* block)
{
    store::CardStore& cards = m_catalogue.store().cards();
    const QStringList fields = fieldNamesOf(block);
    QList<templates::CardOffer> offers = templates::offeredCards(cards, fields);
    if (offers.isEmpty()) {
        ui::showMessage(QStringLiteral("Ни в одной карточке нет строк с названиями полей блока «%1» (%2). Карточки "
                                       "заводятся в разделе «Данные об организации» или кнопкой «Запомнить».")
                            .arg(categoryOf(block), QStringLiteral("«") + fields.join(QStringLiteral("», «")) + QStringLiteral("»")));
        return;
    }
    cards::CardPicker picker(std::move(offers), categoryOf(block), int(fields.size()), this);
    if (picker.exec() != QDialog::Accepted)
        return;
    // Looked up again after the dialog, since the card may have been deleted while the picker was
    // open.
    const std::optional<store::Card> card = cards.find_card(picker.chosen());
    if (!card) {
        ui::showMessage(store::cardGoneMessage());
        return;
    }
    fillBlockFrom(block, *card);
    // Noted only after a fill the user chose; the automatic fill reads such notes through
    // rememberedCard and writes none.
    templates::noteCardFilled(cards, m_templateKey, categoryOf(block), *card);
}

// Writes the block's values to the card it was filled from, or to a new card when it has none.
// Refusing the first question ends the call without offering a new card. If the linked card is
// gone, a second question decides, and a yes leaves stored empty, so control falls through to the
// new card below.
void TForm3::B_rememberClick(ui::Panel* block)
{
    store::CardStore& cards = m_catalogue.store().cards();
    const QStringList fields = fieldNamesOf(block);
    const QStringList values = valuesOf(block);
    const qint64 key = block->property("card").toLongLong();
    std::optional<store::Card> stored;
    if (key != 0) {
        const QString title = block->property("cardTitle").toString();
        if (!ui::askYesNo(QStringLiteral("Записать значения блока «%1» в карточку «%2»?").arg(categoryOf(block), title)))
            return;
        stored = cards.find_card(key);
        if (!stored && !ui::askYesNo(store::cardGoneMessage() + QStringLiteral(". Сохранить значения блока как новую карточку?")))
            return;
    }
    if (stored) {
        // Filled from it, the block saw the card at this version: a save since then wins once.
        if (stored->version != block->property("cardVersion").toLongLong()) {
            // Taking over the stored version makes the next press pass this check. If the block
            // saw version 3 and the store has 4, this press only warns; a second one finds 4 on
            // both sides and overwrites.
            block->setProperty("cardVersion", stored->version);
            ui::showMessage(store::cardChangedMessage()
                            + QStringLiteral(".\nЗначения блока остались в нём. «Запомнить» ещё раз запишет их в карточку "
                                             "вместо сохранённых там."));
            return;
        }
        // Starts from the stored card and is tidied before the check, so the problems found are
        // those of the card that would be written.
        store::Card updated = templates::tidiedCard(templates::cardUpdatedFromBlock(*stored, fields, values));
        const QStringList problems = templates::cardProblems(updated);
        if (!problems.isEmpty()) {
            ui::showMessage(templates::cardProblemsMessage(problems));
            return;
        }
        try {
            cards.update_card(updated);
        } catch (const store::CardConflict&) {
            // Another save came between find_card and update_card. The block keeps its older
            // version, so the next press meets the version check above and warns again before it
            // can overwrite.
            ui::showMessage(store::cardChangedMessage() + QStringLiteral(".\nЗначения блока остались в нём."));
            return;
        }
        rememberCard(block, updated);
        block->setProperty("cardLine", QStringLiteral("«%1» записан в карточку «%2»").arg(categoryOf(block), updated.title));
        showCardLine();
        return;
    }
    const std::optional<QString> title =
        ui::askText(QStringLiteral("Запомнить"), QStringLiteral("Название новой карточки контрагента:"),
                    templates::suggestedCardTitle(fields, values));
    // No title means the user cancelled; nothing is stored and the block keeps its links as they
    // were.
    if (!title)
        return;
    store::Card card = templates::tidiedCard(templates::cardFromBlock(*title, fields, values));
    const QStringList problems = templates::cardProblems(card);
    if (!problems.isEmpty()) {
        ui::showMessage(templates::cardProblemsMessage(problems));
        return;
    }
    // Read back by the key add_card returns, so the block remembers the key and version the store
    // holds. The next "Запомнить" then updates this card instead of adding another.
    card = *cards.find_card(cards.add_card(card));
    rememberCard(block, card);
    block->setProperty("cardLine", QStringLiteral("«%1» сохранён как карточка «%2»").arg(categoryOf(block), card.title));
    showCardLine();
}

} // namespace vormid
