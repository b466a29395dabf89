/*
 * Swaps the program's user interface hooks for lambdas that note each call in the public lists and
 * answer from the public queues. A test queues its answers first, runs the code, then reads the
 * lists. The hooks installed before are kept and put back by the destructor.
 */
#include "util/FakeSeams.h"

#include <stdexcept>

namespace vormid::test {

// The lambdas capture this, so the object must stay where it is while they are installed; its
// deleted copy operations see to that.
FakeSeams::FakeSeams()
{
    ui::Seams seams;
    seams.message = [this](const QString& text) { messages.append(text); };
    seams.question = [this](const QString& text) {
        questions.append(text);
        // The empty check comes first, so dequeue never runs on an empty queue and the answer is
        // then false.
        return !nextAnswers.isEmpty() && nextAnswers.dequeue();
    };
    seams.chooseFolder = [this](const QString& title, const QString& start) -> std::optional<QString> {
        folderTitles.append(title);
        folderStarts.append(start);
        // A queued nullopt cancels one dialog while later entries still wait their turn.
        return nextFolders.isEmpty() ? std::nullopt : nextFolders.dequeue();
    };
    seams.chooseOpenFile = [this](const QString& filter) -> std::optional<QString> {
        fileFilters.append(filter);
        return nextFiles.isEmpty() ? std::nullopt : nextFiles.dequeue();
    };
    seams.choosePrinter = [this](const QString& title) -> std::optional<ui::PrintChoice> {
        printTitles.append(title);
        return nextPrints.isEmpty() ? std::nullopt : nextPrints.dequeue();
    };
    seams.askText = [this](const QString&, const QString&, const QString& text) -> std::optional<QString> {
        textStarts.append(text);
        return nextTexts.isEmpty() ? std::nullopt : nextTexts.dequeue();
    };
    seams.openDocument = [this](const QString& path) {
        // Thrown before the path is recorded, so a failed opening leaves openedDocuments
        // unchanged.
        if (!openFailure.isEmpty())
            throw std::runtime_error(openFailure.toStdString());
        openedDocuments.append(path);
    };
    seams.openFolder = [this](const QString& path) { openedFolders.append(path); };
    seams.chooseSaveFile = [this](const QString&, const QString&, const QString& suggested) -> std::optional<QString> {
        saveSuggestions.append(suggested);
        return nextSaveFiles.isEmpty() ? std::nullopt : nextSaveFiles.dequeue();
    };
    seams.askDate = [this](const QString&, const QString& label, const QDate&) -> std::optional<QDate> {
        dateQuestions.append(label);
        return nextDates.isEmpty() ? std::nullopt : nextDates.dequeue();
    };
    m_previous = ui::installSeams(std::move(seams));
}

FakeSeams::~FakeSeams()
{
    ui::installSeams(std::move(m_previous));
}

} // namespace vormid::test
