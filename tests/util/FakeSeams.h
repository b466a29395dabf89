#pragma once

// Replaces the message box, the dialogs (the print dialog too) and the desktop opener for the
// life of a test. Messages are recorded; dialog answers are queued; opened documents are
// recorded.

#include "app/Ui.h"

#include <QQueue>
#include <QStringList>

#include <optional>

namespace vormid::test {

class FakeSeams
{
public:
    FakeSeams();
    ~FakeSeams();
    FakeSeams(const FakeSeams&) = delete;
    FakeSeams& operator=(const FakeSeams&) = delete;

    QStringList messages;         // every message shown, in order
    QStringList questions;        // every yes/no question asked, in order
    QStringList folderTitles;     // titles the folder dialog was opened with
    QStringList folderStarts;     // start folders it was opened with
    QStringList fileFilters;      // filters the file dialog was opened with
    QStringList openedDocuments;  // paths handed to the desktop opener
    QStringList printTitles;      // documents the print dialog was opened for
    QStringList textStarts;       // texts it started with
    QStringList openedFolders;    // folders handed to the file manager
    QStringList saveSuggestions;  // names the save dialog suggested
    QStringList dateQuestions;    // what the date dialog asked

    // Next answers; an empty queue answers as a cancelled dialog ("Нет" for a question).
    QQueue<bool> nextAnswers;
    QQueue<std::optional<QString>> nextFolders;
    QQueue<std::optional<QString>> nextFiles;
    QQueue<std::optional<ui::PrintChoice>> nextPrints;
    QQueue<std::optional<QString>> nextTexts;
    QQueue<std::optional<QString>> nextSaveFiles;
    QQueue<std::optional<QDate>> nextDates;
    // When set, the desktop opener fails with this text.
    QString openFailure;

    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }

private:
    ui::Seams m_previous;
};

} // namespace vormid::test
