#pragma once

// The seams between the windows and whatever would block or leave the machine: message
// boxes, folder and file dialogs, the print dialog, and opening a document or a folder in
// the desktop's applications.
// The program uses the real ones; tests install their own.

#include <QDate>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace vormid::ui {

// A modal message box with an OK button.
void showMessage(const QString& text);
// Which button Enter presses in a question.
enum class Answer { Yes, No };
// A modal question with the buttons "Да" and "Нет"; true for "Да". Closing it answers "Нет".
// A question whose "Да" loses something (a file replaced, edits dropped) gives "Нет" as
// the default, so that a hurried Enter keeps it.
bool askYesNo(const QString& text, Answer byDefault = Answer::Yes);
// Whether a document may be written at path: when nothing is there, or when the user agrees
// to replace what is (a document made before may have been edited since).
bool mayReplaceDocument(const QString& path);
// The folder-selection dialog; nothing when the user cancels.
std::optional<QString> chooseFolder(const QString& title, const QString& startFolder);
// The file-open dialog with a filter such as "Документы (*.docx)"; nothing when cancelled.
std::optional<QString> chooseOpenFile(const QString& filter);
// The file-save dialog titled title, with a filter such as "CSV (*.csv)" and the name it
// suggests; it asks before a file is replaced. Nothing when the user cancels.
std::optional<QString> chooseSaveFile(const QString& title, const QString& filter, const QString& suggested);
// A dialog titled title that asks for a day, label above it, starting at start; nothing when
// the user cancels.
std::optional<QDate> askDate(const QString& title, const QString& label, const QDate& start);
// A one-line input dialog titled title, with label above the edit, which starts with text;
// nothing when the user cancels.
std::optional<QString> askText(const QString& title, const QString& label, const QString& text);
// Opens a saved document for the user; throws std::runtime_error when the desktop cannot.
void openDocument(const QString& path);
// Shows a folder in the desktop's file manager; throws std::runtime_error when it cannot.
void openFolder(const QString& path);

// What the print dialog asks: a printer of the system's print service (CUPS), the number of
// copies and the pages.
struct PrintChoice
{
    QString printer;
    int copies = 1;
    QString pages; // "1-3,5"; empty for all pages
};
// The system print dialog for the document named title; nothing when the user cancels. Throws
// std::runtime_error when no printer is installed.
std::optional<PrintChoice> choosePrinter(const QString& title);

struct Seams
{
    std::function<void(const QString&)> message;
    std::function<bool(const QString&)> question;
    std::function<std::optional<QString>(const QString& title, const QString& start)> chooseFolder;
    std::function<std::optional<QString>(const QString& filter)> chooseOpenFile;
    std::function<std::optional<QString>(const QString& title, const QString& label, const QString& text)> askText;
    std::function<void(const QString& path)> openDocument;
    std::function<std::optional<PrintChoice>(const QString& title)> choosePrinter;
    std::function<void(const QString& path)> openFolder;
    std::function<std::optional<QString>(const QString& title, const QString& filter, const QString& suggested)>
        chooseSaveFile;
    std::function<std::optional<QDate>(const QString& title, const QString& label, const QDate& start)> askDate;
};
// Replaces the real seams (empty members keep the real one); returns the previous set.
Seams installSeams(Seams seams);

// Shows an error that left a handler, as the toolkit's default error report would.
void reportError(const std::exception& error);

// Runs a handler; an exception that leaves it is shown to the user and goes no further,
// so Qt never sees it.
template <class Handler>
void guarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        reportError(e);
    } catch (...) {
        reportError(std::runtime_error("Неизвестная ошибка"));
    }
}

// A slot that runs a handler of ours through guarded.
template <class Handler>
auto guardedSlot(Handler handler)
{
    return [handler] { guarded(handler); };
}

} // namespace vormid::ui
