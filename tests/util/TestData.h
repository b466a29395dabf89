#pragma once

// The fixture files of tests/data (tests/data/make-foreign-documents says how they are made),
// and what the tests of messages look for in a message.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <stdexcept>

namespace vormid::test {

// The path of a fixture in tests/data; throws when ctest did not say where that is.
inline QString testData(const QString& name)
{
    const QByteArray folder = qgetenv("VORMID_TEST_DATA");
    if (folder.isEmpty())
        throw std::runtime_error("VORMID_TEST_DATA is not set: run the test through ctest");
    return QDir(QFile::decodeName(folder)).filePath(name);
}

// Copies a fixture of tests/data to target; false when it cannot.
inline bool copyTestData(const QString& name, const QString& target)
{
    return QFile::copy(testData(name), target);
}

// What a message says in the user's words: all of it before its line of technical detail.
inline QString userWords(const QString& message)
{
    const qsizetype detail = message.lastIndexOf(QStringLiteral("\nПодробности: "));
    return detail < 0 ? message : message.left(detail);
}

// Its line of technical detail, without "Подробности: "; empty when it has none.
inline QString detailLine(const QString& message)
{
    const QString lead = QStringLiteral("\nПодробности: ");
    const qsizetype detail = message.lastIndexOf(lead);
    return detail < 0 ? QString() : message.mid(detail + lead.size()).trimmed();
}

// Whether text holds a phrase of three English words, as the messages of the system and of
// libraries are written.
inline bool hasEnglishPhrase(const QString& text)
{
    static const QRegularExpression phrase(QStringLiteral("\\b[A-Za-z]{2,}[ ,]+[A-Za-z]{2,}[ ,]+[A-Za-z]{2,}\\b"));
    return phrase.match(text).hasMatch();
}

} // namespace vormid::test
