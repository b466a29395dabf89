/*
 * Turns a document's anchor scan and the numbers of a template's fields or values into the Russian
 * lines shown to the user. Number checks run through disagreement(), which folds the anchors into
 * ranges and splits them against the count; documentLine(), countLines() and anchorList() then
 * word the result for compareAnchors() and compareValues(). The table check is separate: it walks
 * the anchors' places once, gathers rows per table, and judges them after the walk. Nothing is
 * kept between calls, and an empty problem list stands for agreement.
 */
#include "templates/AnchorReport.h"

#include "docx/AnchorScan.h"
#include "docx/WordApplication.h"
#include "forms/AnchorForm.h"
#include "forms/ValueForm.h"
#include "templates/PathRules.h"

#include <QSet>

#include <map>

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

QStringList tableAnchorProblems(const engine::AnchorScan& scan, const QList<TableFields>& tables, int fieldCount)
{
    // Index of the table that owns the field, or -1. The lower bound is tested first, so the
    // unsigned subtraction cannot wrap: with firstField 3 and fieldCount 2, fields 3 and 4 give 0
    // and 1 and belong, while 5 gives 2 and does not.
    const auto tableOf = [&](unsigned field) -> qsizetype {
        for (qsizetype t = 0; t < tables.size(); ++t) {
            if (field >= tables[t].firstField && field - tables[t].firstField < tables[t].fieldCount)
                return t;
        }
        return -1;
    };
    QStringList problems;
    // The rows each table's anchors stand in (0: outside any table), the totals met with the
    // row that holds them, and which table's anchors each row holds.
    QList<QSet<std::size_t>> rowsOf(tables.size());
    QList<QStringList> outside(tables.size());
    QList<std::pair<QString, std::size_t>> totals;
    std::map<std::size_t, QList<qsizetype>> tablesIn;
    for (const engine::AnchorPlace& place : scan.places()) {
        // Numbers that are no field are skipped here. The clamp matters because a negative
        // fieldCount cast to unsigned would become huge and let every number through.
        if (place.field == 0 || place.field > unsigned(std::max(fieldCount, 0)))
            continue;
        const std::optional<forms::Form> form = place.form.empty() ? std::nullopt : forms::parseForm(place.form);
        const qsizetype table = tableOf(place.field);
        // The anchor as quoted in the messages: with the parsed form's own text when it parses,
        // otherwise with the form as the document has it.
        const QString written =
            QString::fromStdString(forms::anchorText(place.field, form ? form->text() : place.form));
        // A form that needs a column has nothing to work on when its field is in no table. It gets
        // its own line and takes no part in the row checks below.
        if (form && form->column() != forms::Form::Column::None && table < 0) {
            problems.append(form->isColumnTotal()
                                ? QStringLiteral("%1: поле %2 не из таблицы — итоги, НДС и число строк считаются только по "
                                                 "категории «Таблица»")
                                      .arg(written)
                                      .arg(place.field)
                                : QStringLiteral("%1: поле %2 не из таблицы — номер строки пишется только в строке таблицы")
                                      .arg(written)
                                      .arg(place.field));
            continue;
        }
        if (table < 0)
            continue;
        // A total is set aside instead of judged at once, since the anchors that make its row a
        // table's row may come later in the walk. It does not count as one of the table's row
        // anchors either, so a total below the table raises no "different rows" line.
        if (form && form->isColumnTotal()) {
            totals.append({written, place.row});
            continue;
        }
        if (place.row == 0) {
            outside[table].append(written);
            continue;
        }
        rowsOf[table].insert(place.row);
        // operator[] creates the row's entry and the table is appended right after, so no list in
        // tablesIn is ever empty. The contains() test keeps a table with several anchors in the
        // row from looking like several tables.
        QList<qsizetype>& in = tablesIn[place.row];
        if (!in.contains(table))
            in.append(table);
    }
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const QString start = QStringLiteral("Якоря таблицы «%1» должны стоять в одной строке таблицы документа").arg(tables[t].category);
        // The same anchor written twice outside a table is named once in the line.
        outside[t].removeDuplicates();
        // One line per table at most: anchors outside any table are reported before anchors spread
        // over several rows, and the second is not mentioned until the first is put right.
        if (!outside[t].isEmpty())
            problems.append(start + QStringLiteral(", а %1 — вне таблицы").arg(outside[t].join(QStringLiteral(", "))));
        else if (rowsOf[t].size() > 1)
            problems.append(start + QStringLiteral(", а стоят в %1 разных строках").arg(rowsOf[t].size()));
    }
    // The map is ordered by row number, so the lines come in row order.
    for (const auto& [row, in] : tablesIn) {
        if (in.size() < 2)
            continue;
        QStringList names;
        for (const qsizetype t : in)
            names.append(QStringLiteral("«%1»").arg(tables[t].category));
        problems.append(QStringLiteral("В одной строке таблицы документа якоря нескольких таблиц: %1")
                            .arg(names.join(QStringLiteral(", "))));
    }
    // Runs after the walk, when tablesIn is complete. Row 0 stands for "outside any table", where
    // a total is allowed, as it is in a row holding no other table anchors. If the row holds
    // several tables, the line names the one met first.
    for (const auto& [written, row] : totals) {
        const auto in = tablesIn.find(row);
        if (row != 0 && in != tablesIn.end()) {
            problems.append(QStringLiteral("%1 стоит в строке таблицы «%2», которая повторяется для каждой строки: итог "
                                           "пишут вне её")
                                .arg(written, tables[in->second.first()].category));
        }
    }
    // An anchor repeated in the document yields the same line each time; the user sees it once.
    problems.removeDuplicates();
    return problems;
}

// Keeps two counts: total grows for every range, even after the list is full, and listed only for
// what was written out, so their difference is the number left over. Nine separate anchors give
// eight items and "и ещё 1". A range of three or more takes one item but counts in full. Each
// range must have first <= last, or the unsigned arithmetic wraps.
QString anchorList(const QList<AnchorRange>& ranges)
{
    QStringList items;
    quint64 total = 0;
    quint64 listed = 0;
    for (const AnchorRange& range : ranges) {
        total += quint64(range.last) - range.first + 1;
        if (items.size() >= kListedItems)
            continue;
        if (range.last - range.first >= 2) {
            items.append(anchor(range.first) + QStringLiteral("–") + anchor(range.last));
            listed += quint64(range.last) - range.first + 1;
            continue;
        }
        // Handles one or two anchors, so a pair can be cut by the limit: with seven items already
        // there, its first anchor is listed and its second goes to the remainder. k is 64-bit so
        // that the loop also ends when last is the largest unsigned.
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
    // Summed in 64 bits, as one range may span nearly the whole unsigned range and several are
    // added up.
    quint64 count = 0;
    for (const AnchorRange& range : ranges)
        count += quint64(range.last) - range.first + 1;
    return count;
}

// Adds first..last, when not empty, to ranges.
void addRange(QList<AnchorRange>& ranges, quint64 first, quint64 last)
{
    // The callers compute bounds without checking that anything lies between them; an inverted
    // pair means "nothing here" and is dropped. This is what keeps first <= last for countOf() and
    // anchorList().
    if (first <= last)
        ranges.append({unsigned(first), unsigned(last)});
}

} // namespace

namespace {

// How fields or values and the anchors they fill disagree, walked in ranges, never number by
// number: an anchor may carry a number in the billions.
struct Disagreement
{
    QList<AnchorRange> present;       // the anchors there, as ranges of consecutive numbers
    QList<AnchorRange> withoutAnchor; // 1..count with no anchor
    QList<AnchorRange> uncounted;     // anchors past the count
    QList<AnchorRange> gaps;          // missing past the count, below the highest anchor
};

// The map's keys must come in increasing order, as both the folding and the sweep rely on it. With
// anchors 1, 2, 5, 7 and count 3, present becomes 1–2, 5, 7; withoutAnchor gets 3, gaps get 4 and
// 6, and uncounted gets 5 and 7.
template <class AnchorMap>
Disagreement disagreement(const AnchorMap& anchors, quint64 count)
{
    Disagreement d;
    for (const auto& entry : anchors) {
        const unsigned number = entry.first;
        // Widened before adding 1, so that the largest unsigned does not wrap to 0.
        if (!d.present.isEmpty() && quint64(d.present.last().last) + 1 == number)
            d.present.last().last = number;
        else
            d.present.append({number, number});
    }
    quint64 expected = 1; // the lowest number not yet dealt with
    for (const AnchorRange& range : d.present) {
        // The hole before this range is expected..missingLast. Its part up to count is fields
        // without an anchor, its part past count is a gap, and a hole crossing count is split
        // between the two, so no number is reported twice.
        const quint64 missingLast = range.first - 1;
        addRange(d.withoutAnchor, expected, std::min(missingLast, count));
        addRange(d.gaps, std::max(expected, count + 1), missingLast);
        // A range that straddles count is cut: 2–6 with count 4 leaves 5–6 uncounted.
        addRange(d.uncounted, std::max<quint64>(range.first, count + 1), range.last);
        expected = quint64(range.last) + 1;
    }
    // What remains after the highest anchor: with anchors 1–3 and count 5 this adds 4–5, and with
    // no anchors at all it adds 1..count.
    addRange(d.withoutAnchor, expected, count);
    return d;
}

QString documentLine(const Disagreement& d)
{
    return d.present.isEmpty() ? QStringLiteral("В документе нет якорей <qN>")
                               : QStringLiteral("Якоря в документе: ") + anchorList(d.present);
}

// What fills the anchors, in the words of the lines: "Полей", "поля", "полей".
struct Filler
{
    QString counted;
    QString one;
    QString many;
};

// "Полей: 2, якорей: 3 — в документе нет якоря <q2>", "… — для <q3> нет поля".
QStringList countLines(const Disagreement& d, quint64 count, const Filler& filler)
{
    QStringList lines;
    // Both lines open with the same counts. The anchor figure is of distinct numbers, so an anchor
    // used several times in the document counts once.
    const QString counts = QStringLiteral("%1: %2, якорей: %3 — ").arg(filler.counted).arg(count).arg(countOf(d.present));
    if (!d.withoutAnchor.isEmpty()) {
        lines.append(counts
                     + (countOf(d.withoutAnchor) == 1 ? QStringLiteral("в документе нет якоря ")
                                                      : QStringLiteral("в документе нет якорей "))
                     + anchorList(d.withoutAnchor));
    }
    if (!d.uncounted.isEmpty()) {
        lines.append(counts + QStringLiteral("для ") + anchorList(d.uncounted) + QStringLiteral(" нет ")
                     + (countOf(d.uncounted) == 1 ? filler.one : filler.many));
    }
    return lines;
}

} // namespace

AnchorReport compareAnchors(const engine::AnchorScan& scan, std::optional<int> fieldCount, const QList<forms::FieldKind>& kinds)
{
    // A missing count becomes 0 for the sweep. Every number is then past the count, so holes from
    // 1 upwards land in gaps, which are still reported: anchors 1 and 3 give the gap 2.
    const quint64 fields = fieldCount ? quint64(std::max(*fieldCount, 0)) : 0;
    const Disagreement d = disagreement(scan.anchors(), fields);
    AnchorReport report;
    report.document = documentLine(d);
    // Without a field count every anchor would appear to lack a field, so these lines are left
    // out.
    if (fieldCount)
        report.problems = countLines(d, fields, {QStringLiteral("Полей"), QStringLiteral("поля"), QStringLiteral("полей")});
    if (!d.gaps.isEmpty()) {
        report.problems.append((countOf(d.gaps) == 1 ? QStringLiteral("В нумерации якорей пропущен ")
                                                     : QStringLiteral("В нумерации якорей пропущены "))
                               + anchorList(d.gaps));
    }
    for (const engine::AnchorScan::Broken& broken : scan.broken()) {
        // Both texts go in through one arg() call, so a "%2" inside the broken anchor's own text
        // is not taken for a placeholder.
        QString line = QStringLiteral("Неверный якорь «%1» (%2)")
                           .arg(QString::fromStdString(broken.text), QString::fromUtf8(engine::storyName(broken.story)));
        if (!broken.reason.empty())
            line += QStringLiteral(": ") + QString::fromStdString(broken.reason);
        if (broken.count > 1)
            line += QStringLiteral(", вхождений: %1").arg(broken.count);
        report.problems.append(line);
    }
    for (const auto& [number, forms] : scan.forms()) {
        // Field numbers start at 1 and kinds at 0. Numbers with no kind are passed over, so an
        // empty kinds list turns this check off.
        if (number == 0 || number > quint64(kinds.size()))
            continue;
        const forms::FieldKind kind = kinds.at(qsizetype(number) - 1);
        for (const forms::Form& form : forms) {
            if (!forms::formSuits(form, kind))
                report.problems.append(QString::fromStdString(forms::unsuitedFormMessage(number, form.text(), kind)));
        }
    }
    // The scan keeps details for some broken anchors and a bare count for the rest, which closes
    // the list.
    if (scan.brokenNotKept() > 0)
        report.problems.append(QStringLiteral("Других неверных якорей: %1").arg(scan.brokenNotKept()));
    return report;
}

AnchorReport compareValues(const std::map<unsigned, std::size_t>& anchors, qsizetype valueCount)
{
    const quint64 values = quint64(std::max<qsizetype>(valueCount, 0));
    // The sweep finds gaps here as well, but they are left out of the result: countLines() reads
    // only the missing and the uncounted ranges.
    const Disagreement d = disagreement(anchors, values);
    return {documentLine(d),
            countLines(d, values, {QStringLiteral("Значений"), QStringLiteral("значения"), QStringLiteral("значений")})};
}

QString mismatchQuestion(const QStringList& problems)
{
    // A long list would not fit on the screen.
    constexpr qsizetype kShown = 10;
    // Twelve problems show as the first ten and "…и ещё 2"; exactly ten show in full with no such
    // line.
    QStringList shown = problems.mid(0, kShown);
    if (problems.size() > kShown)
        shown.append(QStringLiteral("…и ещё %1").arg(problems.size() - kShown));
    return QStringLiteral("Поля шаблона и якоря документа не совпадают:\n") + shown.join(QLatin1Char('\n'))
           + QStringLiteral("\nСохранить всё равно?");
}

engine::AnchorScan scanDocument(const QString& path)
{
    try {
        // Running out of memory is turned into a std::runtime_error that names the document, so
        // callers can show it like other failures to open. Other exceptions pass through
        // unchanged.
        return engine::AnchorScan::of(toFsPath(path));
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(QStringLiteral("Не удалось открыть документ «%1»: недостаточно памяти").arg(path).toStdString());
    }
}

} // namespace vormid::templates
