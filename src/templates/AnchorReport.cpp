/*
 * Works out where a template's fields and a document's anchors disagree and words the result for
 * the user. compareAnchors folds the scanned numbers into ranges, sweeps them once against
 * 1..fields and sorts the differences into lists, which anchorList and countOf turn into text.
 * Folding and sweep both rely on the scan giving its anchors in increasing order.
 */
#include "templates/AnchorReport.h"

#include "docx/AnchorScan.h"
#include "docx/WordApplication.h"
#include "templates/PathRules.h"

#include <stdexcept>

namespace vormid::templates {

namespace {

// Items of a list shown before "и ещё N".
constexpr qsizetype kListedItems = 8;

QString anchor(unsigned number)
{
    return QString::fromStdString(engine::anchorText(number));
}

} // namespace

QString anchorList(const QList<AnchorRange>& ranges)
{
    QStringList items;
    quint64 total = 0;
    quint64 listed = 0;
    for (const AnchorRange& range : ranges) {
        total += quint64(range.last) - range.first + 1;
        // Goes on rather than stops: total must still count the anchors of the ranges that are not
        // shown.
        if (items.size() >= kListedItems)
            continue;
        if (range.last - range.first >= 2) {
            items.append(anchor(range.first) + QStringLiteral("–") + anchor(range.last));
            listed += quint64(range.last) - range.first + 1;
            continue;
        }
        // A pair can be cut by the limit: with seven items listed, 20..21 adds <q20> and leaves
        // <q21> to the remainder. The 64-bit k lets the loop end even when last is the largest
        // unsigned.
        for (quint64 k = range.first; k <= range.last && items.size() < kListedItems; ++k) {
            items.append(anchor(unsigned(k)));
            ++listed;
        }
    }
    QString list = items.join(QStringLiteral(", "));
    if (listed < total)
        list += QStringLiteral(" и ещё %1").arg(total - listed);
    return list;
}

namespace {

quint64 countOf(const QList<AnchorRange>& ranges)
{
    quint64 count = 0;
    for (const AnchorRange& range : ranges)
        count += quint64(range.last) - range.first + 1;
    return count;
}

// Adds first..last, when not empty, to ranges.
void addRange(QList<AnchorRange>& ranges, quint64 first, quint64 last)
{
    if (first <= last)
        ranges.append({unsigned(first), unsigned(last)});
}

} // namespace

AnchorReport compareAnchors(const engine::AnchorScan& scan, std::optional<int> fieldCount)
{
    AnchorReport report;
    // The anchors present, as ranges of consecutive numbers.
    QList<AnchorRange> present;
    for (const auto& [number, stories] : scan.anchors()) {
        // Widened before adding 1, so that the largest unsigned does not wrap to 0.
        if (!present.isEmpty() && quint64(present.last().last) + 1 == number)
            present.last().last = number;
        else
            present.append({number, number});
    }
    report.document = present.isEmpty() ? QStringLiteral("В документе нет якорей <qN>")
                                         : QStringLiteral("Якоря в документе: ") + anchorList(present);

    // Walked in ranges, never number by number: an anchor may carry a number in the billions.
    const quint64 fields = fieldCount ? quint64(std::max(*fieldCount, 0)) : 0;
    QList<AnchorRange> withoutAnchor; // 1..fields missing
    QList<AnchorRange> withoutField;  // present past the fields
    QList<AnchorRange> gaps;          // missing past the fields, below the highest anchor
    quint64 expected = 1;             // the lowest number not yet dealt with
    // With 5 fields and anchors 1..2, 4 and 7..8, the sweep puts 3 and 5 into withoutAnchor, 6
    // into gaps and 7..8 into withoutField. Bounds that cross give an empty range, which addRange
    // drops.
    for (const AnchorRange& range : present) {
        const quint64 missingLast = range.first - 1;
        addRange(withoutAnchor, expected, std::min(missingLast, fields));
        addRange(gaps, std::max(expected, fields + 1), missingLast);
        // Without a field count, fields is 0: withoutAnchor stays empty and missing numbers count
        // as gaps, but here all the anchors would pass for surplus.
        if (fieldCount)
            addRange(withoutField, std::max<quint64>(range.first, fields + 1), range.last);
        expected = quint64(range.last) + 1;
    }
    // Fields after the highest anchor; with no anchors at all, expected is still 1 and this covers
    // all the fields.
    addRange(withoutAnchor, expected, fields);

    const QString counts = QStringLiteral("Полей: %1, якорей: %2 — ").arg(fields).arg(countOf(present));
    if (!withoutAnchor.isEmpty()) {
        report.problems.append(counts
                               + (countOf(withoutAnchor) == 1 ? QStringLiteral("в документе нет якоря ")
                                                              : QStringLiteral("в документе нет якорей "))
                               + anchorList(withoutAnchor));
    }
    if (!withoutField.isEmpty()) {
        report.problems.append(counts + QStringLiteral("для ") + anchorList(withoutField)
                               + (countOf(withoutField) == 1 ? QStringLiteral(" нет поля") : QStringLiteral(" нет полей")));
    }
    if (!gaps.isEmpty()) {
        report.problems.append((countOf(gaps) == 1 ? QStringLiteral("В нумерации якорей пропущен ")
                                                   : QStringLiteral("В нумерации якорей пропущены "))
                               + anchorList(gaps));
    }
    for (const engine::AnchorScan::Broken& broken : scan.broken()) {
        // Both texts go into one arg call, so a "%2" inside the broken anchor's own text is not
        // taken for a placeholder.
        QString line = QStringLiteral("Неверный якорь «%1» (%2)")
                           .arg(QString::fromStdString(broken.text), QString::fromUtf8(engine::storyName(broken.story)));
        if (broken.count > 1)
            line += QStringLiteral(", вхождений: %1").arg(broken.count);
        report.problems.append(line);
    }
    if (scan.brokenNotKept() > 0)
        report.problems.append(QStringLiteral("Других неверных якорей: %1").arg(scan.brokenNotKept()));
    return report;
}

QString mismatchQuestion(const QStringList& problems)
{
    // A long list would not fit on the screen.
    constexpr qsizetype kShown = 10;
    QStringList shown = problems.mid(0, kShown);
    if (problems.size() > kShown)
        shown.append(QStringLiteral("…и ещё %1").arg(problems.size() - kShown));
    return QStringLiteral("Поля шаблона и якоря документа не совпадают:\n") + shown.join(QLatin1Char('\n'))
           + QStringLiteral("\nСохранить всё равно?");
}

engine::AnchorScan scanDocument(const QString& path)
{
    // std::bad_alloc is no std::runtime_error, so it is turned into one that names the document;
    // other exceptions pass through unchanged.
    try {
        return engine::AnchorScan::of(toFsPath(path));
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(QStringLiteral("Не удалось открыть документ «%1»: недостаточно памяти").arg(path).toStdString());
    }
}

} // namespace vormid::templates
