/*
 * Puts messages, questions and file, date, text or printer choices to the user in modal Qt dialogs
 * worded in Russian, and hands documents and folders to the desktop. The calls first look in the
 * one set of seams that current() holds: a filled member answers in place of the dialog, an empty
 * one lets the real dialog run. mayReplaceDocument() and reportError() have no member of their own
 * and go through askYesNo() and showMessage(), so those seams cover them too. A cancelled choice
 * comes back as nullopt, while a desktop or printer that cannot serve is a std::runtime_error.
 */
#include "app/Ui.h"

#include "app/Startup.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace vormid::ui {

namespace {

// Asked anew for each dialog, so one opened from within a modal window gets that window as its
// parent. With no active window it is null and the dialog has no parent.
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

// Qt's own dialogs: a desktop's native one would ignore the title and speak the system's
// language instead of Russian.
constexpr QFileDialog::Options kDialogOptions = QFileDialog::DontUseNativeDialog;

// A file's size as the file dialog shows it: "3 КБ", "1,3 МБ" (powers of 1024).
QString shownSize(const QLocale& locale, qint64 bytes)
{
    static const char* const units[] = {"Б", "КБ", "МБ", "ГБ", "ТБ"};
    double size = double(bytes);
    int unit = 0;
    // Index 4 is the last unit, so anything larger simply grows as a number of "ТБ".
    while (size >= 1024 && unit < 4) {
        size /= 1024;
        ++unit;
    }
    // One decimal for a value below 10 in a unit above bytes: 1536 gives 1.5 and one decimal,
    // 20480 gives 20 and none, 500 stays 500 bytes without one.
    const int decimals = unit > 0 && size < 10 ? 1 : 0;
    return QStringLiteral("%1 %2").arg(locale.toString(size, 'f', decimals), QString::fromUtf8(units[unit]));
}

// The file dialog's columns of size, kind and date in the program's locale: Qt's file model
// writes them in the system's, and names every folder "Folder".
class RussianFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // The name column and roles other than the displayed text (icons, alignment) stay as Qt
        // gives them. The cast is null while the source is not a file system model, and then
        // nothing is changed.
        if (role != Qt::DisplayRole || !files || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy; the file model understands only its own indexes, hence
        // mapToSource().
        const QFileInfo info = files->fileInfo(mapToSource(index));
        const QLocale locale;
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : shownSize(locale, info.size());
        case 2:
            if (info.isDir())
                return QStringLiteral("Папка");
            // suffix() is what follows the last dot: "a.tar.gz" is shown as "Файл gz".
            return info.suffix().isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл %1").arg(info.suffix());
        case 3:
            return locale.toString(info.lastModified(), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// Qt's file dialog as the program shows it.
std::optional<QString> runFileDialog(QFileDialog::FileMode mode, const QString& title, const QString& start,
                                     const QString& filter, QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen)
{
    QFileDialog dialog(dialogParent(), title, start, filter);
    // Set ahead of the other properties, as Qt requires for DontUseNativeDialog; the proxy model
    // below takes effect only in Qt's own dialog.
    dialog.setOptions(kDialogOptions | (mode == QFileDialog::Directory ? QFileDialog::ShowDirsOnly : QFileDialog::Options()));
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    // The dialog is the parent of the proxy, which therefore goes with it at the end of the call.
    dialog.setProxyModel(new RussianFileColumns(&dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    // A value returned from here is never an empty path.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// The set is created at the first call, so it is ready whatever the order of static
// initialization. It is handed out by reference because installSeams() assigns to it.
Seams& current()
{
    static Seams seams;
    return seams;
}

} // namespace

// The whole set is swapped, not merged: a member empty in the new set falls back to the real
// dialog even if the previous set filled it. Passing the returned set back in restores the earlier
// state.
Seams installSeams(Seams seams)
{
    Seams previous = current();
    current() = std::move(seams);
    return previous;
}

void showMessage(const QString& text)
{
    if (current().message) {
        current().message(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, programTitle(), text, QMessageBox::NoButton, dialogParent());
    // Qt's Russian words write it in Latin letters.
    box.setDefaultButton(box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole));
    box.exec();
}

bool askYesNo(const QString& text, Answer byDefault)
{
    // The seam gets the text alone; byDefault has no influence on its answer.
    if (current().question)
        return current().question(text);
    QMessageBox box(QMessageBox::Question, programTitle(), text,
                    QMessageBox::NoButton, dialogParent());
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(byDefault == Answer::Yes ? yes : no);
    // Escape and the window's close button count as a click on this one.
    box.setEscapeButton(no);
    box.exec();
    // Compared by pointer, since exec() gives no standard button code for buttons added with a
    // text of one's own.
    return box.clickedButton() == yes;
}

bool mayReplaceDocument(const QString& path)
{
    const QFileInfo existing(path);
    // exists() follows a link, so it is false for one whose target is gone; isSymLink() catches
    // that case and the user is still asked.
    if (!existing.exists() && !existing.isSymLink())
        return true;
    // Both values go into a single arg() call, so a "%2" inside a document's name is not taken for
    // the second placeholder.
    return askYesNo(QStringLiteral("Документ «%1» уже есть в папке «%2». Заменить его?")
                        .arg(existing.completeBaseName(), existing.absolutePath()),
                    Answer::No);
}

std::optional<QString> chooseFolder(const QString& title, const QString& startFolder)
{
    if (current().chooseFolder)
        return current().chooseFolder(title, startFolder);
    return runFileDialog(QFileDialog::Directory, title, startFolder, QString());
}

std::optional<QString> chooseOpenFile(const QString& filter)
{
    if (current().chooseOpenFile)
        return current().chooseOpenFile(filter);
    return runFileDialog(QFileDialog::ExistingFile, QString(), QString(), filter);
}

std::optional<QString> chooseSaveFile(const QString& title, const QString& filter, const QString& suggested)
{
    if (current().chooseSaveFile)
        return current().chooseSaveFile(title, filter, suggested);
    // AnyFile accepts a name that does not exist yet. The question before replacing a file comes
    // from Qt in AcceptSave mode, as long as DontConfirmOverwrite stays out of the options.
    return runFileDialog(QFileDialog::AnyFile, title, suggested, filter, QFileDialog::AcceptSave);
}

std::optional<QDate> askDate(const QString& title, const QString& label, const QDate& start)
{
    if (current().askDate)
        return current().askDate(title, label, start);
    // The dialog lives on the stack and owns the widgets created below, so the date must be read
    // before the function returns.
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(label, &dialog);
    // Otherwise QLabel would guess from the text whether it is markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* day = new QDateEdit(start, &dialog);
    day->setCalendarPopup(true);
    day->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    layout->addWidget(day);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return day->date();
}

std::optional<QString> askText(const QString& title, const QString& label, const QString& text)
{
    if (current().askText)
        return current().askText(title, label, text);
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    // This wording is fixed, whatever title and label the caller gives.
    dialog.setOkButtonText(QStringLiteral("Подключить"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    dialog.resize(520, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting an empty field gives an empty string, which is not the same as the nullopt of a
    // cancel.
    return dialog.textValue();
}

namespace {

// Opens path in the desktop's application for it, or through the seam when a test set it;
// throws failure when the desktop has no application for it.
void openInDesktop(const std::function<void(const QString&)>& seam, const QString& path, const QString& failure)
{
    if (seam) {
        seam(path);
        return;
    }
    // fromLocalFile() keeps characters such as "#" in a file name as part of the path. The message
    // is thrown as UTF-8, which reportError() reads back.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw std::runtime_error(failure.toStdString());
}

} // namespace

void openDocument(const QString& path)
{
    openInDesktop(current().openDocument, path,
                  QStringLiteral("Не удалось открыть документ «%1»: нет приложения для файлов .docx").arg(path));
}

std::optional<PrintChoice> choosePrinter(const QString& title)
{
    // Comes before the check for printers, so a seam works on a machine that has none.
    if (current().choosePrinter)
        return current().choosePrinter(title);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        throw std::runtime_error(
            "Принтер не найден: в системе печати CUPS не установлен ни один принтер. Установите принтер "
            "(его покажет команда lpstat -p) и повторите печать.");
    // Nothing is printed through this object; it only carries the dialog's settings into the
    // PrintChoice.
    QPrinter printer;
    printer.setDocName(title);
    QPrintDialog dialog(&printer, dialogParent());
    dialog.setWindowTitle(QStringLiteral("Печать документа «%1»").arg(title));
    // The document goes to a printer of the system; a file is what "Сохранить" gives.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // PrintChoice can express only page ranges, so a selection or the current page is not offered.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Only the title is known here, not the page count, so the bounds are merely wide.
    dialog.setMinMax(1, 9999);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Output to a file is refused with a message rather than treated as a cancel, so the user
    // learns why nothing was printed.
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
        throw std::runtime_error("Выберите принтер: печать в файл здесь не предусмотрена.");
    PrintChoice choice;
    choice.printer = printer.printerName();
    choice.copies = printer.copyCount();
    // In every other case pages stays empty, which stands for the whole document.
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty())
        choice.pages = printer.pageRanges().toString();
    return choice;
}

void openFolder(const QString& path)
{
    openInDesktop(current().openFolder, path,
                  QStringLiteral("Не удалось открыть папку «%1»: нет приложения для папок").arg(path));
}

void reportError(const std::exception& error)
{
    showMessage(QString::fromUtf8(error.what()));
}

} // namespace vormid::ui
