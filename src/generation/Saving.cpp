// The filling window's save buttons: the checks of its edits, then the document produced from
// the template with the values of the field edits (templates/DocumentProduction.h); "Сохранить
// и печать" then prints it through the system's print service (templates/Printing.h).

#include "generation/TForm3.h"

#include "app/Busy.h"
#include "app/Ui.h"
#include "base/QtReason.h"
#include "generation/FieldEdits.h"
#include "templates/Catalogue.h"
#include "templates/DocumentProduction.h"
#include "templates/PathRules.h"
#include "templates/Printing.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

namespace vormid {

void TForm3::Button1Click()
{
    if (const std::optional<QString> saved = save())
        ui::openDocument(*saved);
}

void TForm3::Button3Click()
{
    save();
}

void TForm3::Button2Click()
{
    const std::optional<QString> saved = save();
    if (!saved)
        return;
    // The document is saved and the fields are cleared whatever becomes of the printing.
    try {
        print(*saved);
    } catch (const std::exception& e) {
        ui::showMessage(
            base::beforeDetail(QString::fromUtf8(e.what()), QStringLiteral("\n\nДокумент сохранён: %1").arg(*saved)));
    }
}

void TForm3::print(const QString& document)
{
    const QString title = QFileInfo(document).completeBaseName();
    const std::optional<ui::PrintChoice> choice = ui::choosePrinter(title);
    if (!choice)
        return;
    const templates::PrintRequest request{choice->printer, choice->copies, choice->pages, title};
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    ui::runBusy(this, QStringLiteral("Документ «%1» готовится к печати…").arg(title),
                [&document, &request] { templates::printDocument(document, request); });
    ui::showMessage(QStringLiteral("Документ «%1» отправлен на принтер «%2»").arg(title, request.printer));
}

std::optional<QString> TForm3::save()
{
    const QString documentName = templates::enteredName(Ed_naz->text());
    if (documentName.isEmpty()) {
        ui::showMessage(QStringLiteral("Введите название шаблона"));
        return std::nullopt;
    }
    const QList<QWidget*> edits = fieldEdits();
    QStringList values;
    QStringList names;
    for (const QWidget* edit : edits) {
        if (generation::fieldText(edit).isEmpty()) {
            ui::showMessage(QStringLiteral("Вы не заполнили все поля"));
            return std::nullopt;
        }
        values.append(generation::fieldText(edit));
        names.append(generation::fieldName(edit));
    }
    if (const std::optional<QString> problems = kindProblemsMessage()) {
        ui::showMessage(*problems);
        return std::nullopt;
    }

    // The k-th edit, in block order and within a block in edit order, fills anchor k; a form
    // of an anchor that cannot take its value is refused before anything is written.
    const QString saved = templates::produceDocument(m_catalogue.templateFolder(), m_catalogue.documentFolder(),
                                                     L_name->text(), documentName, values, names);

    // Only now that the document exists may what the user typed go.
    for (QWidget* edit : edits)
        generation::setFieldText(edit, QString());
    Ed_naz->clear();
    forgetFilledCards(); // emptied, no block holds a card's values any more
    showSaved(saved);
    return saved;
}

std::optional<QString> TForm3::kindProblemsMessage() const
{
    QStringList lines;
    for (const QWidget* edit : fieldEdits()) {
        if (generation::isMarked(edit))
            lines.append(QStringLiteral("«%1»: %2").arg(generation::fieldName(edit), generation::problemOf(edit)));
    }
    if (lines.isEmpty())
        return std::nullopt;
    return (lines.size() == 1 ? QStringLiteral("Значение поля не подходит к его виду:\n")
                              : QStringLiteral("Значения полей не подходят к их виду:\n"))
           + lines.join(QLatin1Char('\n'));
}

void TForm3::showSaved(const QString& document)
{
    const QFileInfo info(document);
    m_savedFolder = info.absolutePath();
    // The folder cut in its middle, or the whole line, where it does not fit.
    const QFontMetrics metrics = L_saved->fontMetrics();
    const QString prefix = QStringLiteral("Сохранено: %1 — ").arg(info.fileName());
    const int room = L_saved->width() - metrics.horizontalAdvance(prefix);
    QString line = prefix + metrics.elidedText(m_savedFolder, Qt::ElideMiddle, room);
    if (room < metrics.horizontalAdvance(QStringLiteral("/…/")))
        line = metrics.elidedText(prefix + m_savedFolder, Qt::ElideMiddle, L_saved->width());
    L_saved->setText(QStringLiteral("<a href=\"folder\">%1</a>").arg(line.toHtmlEscaped()));
    L_saved->setToolTip(document);
    L_saved->show();
}

} // namespace vormid
