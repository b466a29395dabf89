/*
 * Opens the one document given as argument through the Word engine and prints the anchors it
 * counts there. A wrong number of arguments prints the help to the error stream and returns 2; an
 * exception from the engine passes to the caller.
 */
#include "AnchorsCommand.h"

#include "docx/WordApplication.h"

#include <QFile>

namespace vormid::cli {

QString AnchorsCommand::name() const
{
    return QStringLiteral("anchors");
}

QString AnchorsCommand::summary() const
{
    return QStringLiteral("показать якоря <qK> документа и сколько раз каждый встречается");
}

QString AnchorsCommand::help() const
{
    return QStringLiteral("Использование: vormid-cli anchors ДОКУМЕНТ.docx\n"
                          "Для каждого номера K, чей якорь <qK> есть в тексте документа (включая колонтитулы,\n"
                          "сноски и надписи), печатает строку «<qK>», табуляцию и число вхождений, по возрастанию K.");
}

int AnchorsCommand::execute(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1) {
        err << help() << '\n';
        return 2;
    }
    engine::WordApplication word;
    // The engine takes the path as bytes, so it is encoded the way Qt encodes file names.
    word.open(QFile::encodeName(args.at(0)).toStdString());
    for (const auto& [number, count] : word.anchors())
        out << QString::fromStdString(engine::anchorText(number)) << '\t' << count << '\n';
    word.quit();
    return 0;
}

} // namespace vormid::cli
