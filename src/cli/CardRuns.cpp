// The runs of the cards' commands: the cards listed and shown, counterparties taken from a
// table and written back (templates/CardTable.h). Part of the catalogue module: they need the
// store.

#include "cli/CatalogueCommands.h"
#include "store/CardStore.h"
#include "tables/TableFile.h"
#include "templates/CardTable.h"
#include "templates/Messages.h"

#include <QDir>

namespace vormid::cli {

namespace {

// vormid-cli cards [--kind own|counterparty] [--search TEXT]: a card a line, by title: its
// title, its kind and, for the default own card, "основная".
int cards(const Invocation& invocation, QTextStream& out, QTextStream& err)
{
    std::optional<store::CardKind> kind;
    if (invocation.options.contains(QStringLiteral("--kind"))) {
        const QString text = invocation.options.value(QStringLiteral("--kind"));
        kind = store::cardKindNamed(text);
        if (!kind) { // a wrong argument, as the parser's
            err << QStringLiteral("vormid-cli cards: вид карточки — own или counterparty, а не «%1»").arg(text) << '\n';
            return 2;
        }
    }
    store::TemplateStore store(catalogue(invocation));
    for (const store::Card& card : store.cards().list_cards(kind, invocation.options.value(QStringLiteral("--search")))) {
        out << oneLine(card.title) << '\t' << store::cardKindName(card.kind);
        if (card.isDefault)
            out << '\t' << QStringLiteral("основная");
        out << '\n';
    }
    return 0;
}

// vormid-cli card TITLE: the card, a key and a tab and a value a line.
int card(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const QString title = invocation.arguments.at(0);
    store::TemplateStore store(catalogue(invocation));
    const std::optional<store::Card> found = store.cards().find_card_titled(title);
    if (!found)
        templates::refuse(QStringLiteral("Карточка «%1» не найдена").arg(title));
    out << QStringLiteral("Название") << '\t' << escapedBreaks(found->title) << '\n';
    out << QStringLiteral("Вид") << '\t' << store::cardKindName(found->kind) << '\n';
    if (found->kind == store::CardKind::Own)
        out << QStringLiteral("Основная") << '\t' << (found->isDefault ? QStringLiteral("да") : QStringLiteral("нет")) << '\n';
    for (const store::CardRow& row : found->rows)
        out << QStringLiteral("Строка") << '\t' << oneLine(row.name) << '\t' << escapedBreaks(row.value) << '\n';
    return 0;
}

// vormid-cli cards import [--update] FILE: every row checked first, then all stored or none.
int cardsImport(const Invocation& invocation, QTextStream& out, QTextStream& err)
{
    const bool update = invocation.options.contains(QStringLiteral("--update"));
    const tables::Table table = tables::readTableFile(invocation.arguments.at(0));
    store::TemplateStore store(catalogue(invocation));
    templates::CardImportPlan plan = templates::planCardImport(store.cards(), table, update);
    if (!plan.problems.isEmpty()) {
        for (const QString& problem : plan.problems)
            err << problem << '\n';
        if (plan.existing > 0 && !update)
            err << QStringLiteral("Чтобы обновить карточки, которые уже есть, добавьте --update.") << '\n';
        err << QStringLiteral("Ничего не сохранено: исправьте таблицу и запустите команду снова.") << '\n';
        err.flush();
        return 1;
    }
    templates::storeCardImport(store.cards(), plan);
    out << templates::cardImportSummary(plan) << '\n';
    return 0;
}

// vormid-cli cards export FILE: the counterparties in the shape import reads. An existing file
// is never replaced.
int cardsExport(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const QString path = invocation.arguments.at(0);
    requireNewTable(path);
    store::TemplateStore store(catalogue(invocation));
    const QList<store::Card> counterparties = store.cards().list_cards(store::CardKind::Counterparty);
    tables::writeTableFile(path, templates::cardTableRows(counterparties));
    out << QStringLiteral("Контрагентов записано: %1. Файл: %2").arg(counterparties.size()).arg(QDir::toNativeSeparators(path))
        << '\n';
    return 0;
}

} // namespace

Run cardRun(const QString& name)
{
    if (name == QLatin1String("cards"))
        return inWorkingFolder(cards);
    if (name == QLatin1String("card"))
        return inWorkingFolder(card);
    if (name == QLatin1String("cards import"))
        return inWorkingFolder(cardsImport);
    if (name == QLatin1String("cards export"))
        return inWorkingFolder(cardsExport);
    return {};
}

} // namespace vormid::cli
