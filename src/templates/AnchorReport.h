#pragma once

// How a template's fields and its document's anchors agree: field k (counted over the
// categories in store order and, within each, over its fields) fills anchor <qk>, so the
// anchors must run <q1>...<qN> for N fields, without a gap, and no anchor may be misspelt.
// The words are the same in the registration window, the question on saving and vormid-cli.

#include "docx/AnchorScan.h"
#include "forms/FieldKind.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <map>
#include <optional>

namespace vormid::templates {

struct AnchorReport
{
    // What the document holds: "Якоря в документе: <q1>–<q7>" or "В документе нет якорей <qN>".
    QString document;
    // One line per disagreement, empty when fields and anchors agree: fields without their
    // anchor, anchors without a field, gaps in the numbering, broken anchors.
    QStringList problems;

    bool agrees() const { return problems.isEmpty(); }
};

// Compares fieldCount fields with the scan of their document. Without a field count (no
// field entered yet) only what the document alone shows is reported: gaps and broken anchors
// (an unknown form among them). With the fields' kinds (kinds[k - 1] for field k), a form that
// does not suit its field's kind is reported too: "<q5:сумма прописью> у поля вида «ФИО»".
AnchorReport compareAnchors(const engine::AnchorScan& scan, std::optional<int> fieldCount,
                            const QList<forms::FieldKind>& kinds = {});

// Compares valueCount values, the k-th to fill anchor k, with a document's anchors (number ->
// occurrences), in the same words: "Значений: 2, якорей: 3 — для <q3> нет значения", and the
// values past the last anchor. Gaps and broken anchors are the document's own matter: not here.
AnchorReport compareValues(const std::map<unsigned, std::size_t>& anchors, qsizetype valueCount);

// Anchors first..last.
struct AnchorRange
{
    unsigned first;
    unsigned last;
};

// "<q1>–<q3>, <q5>, <q6>": ranges in increasing order, three or more anchors as a range; a long
// list ends with how many more there are.
QString anchorList(const QList<AnchorRange>& ranges);

// A repeating category as the anchor check sees it: its name and its fields' anchors.
struct TableFields
{
    QString category;
    unsigned firstField = 1; // the anchor of its first field
    unsigned fieldCount = 0;
};

// What stands in the way of writing the tables' rows (tables: the repeating categories):
// - a table whose anchors are not all in one row of a table of the document;
// - a row that holds the anchors of two tables;
// - a column's total (итого, НДС, без НДС, строк) or a row's number (№) on a field that is no
//   table's (fields past fieldCount aside: they are no field at all);
// - a total inside a table's row, which repeats.
// Each is a line in the words of compareAnchors.
QStringList tableAnchorProblems(const engine::AnchorScan& scan, const QList<TableFields>& tables, int fieldCount);

// The question before a template whose fields and anchors disagree is saved.
QString mismatchQuestion(const QStringList& problems);

// Opens the document at path and reads its anchors; throws std::runtime_error with the
// engine's message when it cannot be opened.
engine::AnchorScan scanDocument(const QString& path);

} // namespace vormid::templates
