/*
 * Fills a template from command-line values and saves the result under a second path. With fewer
 * than two arguments it prints the help to err and returns 2 before an engine object exists;
 * otherwise one WordApplication opens, replaces, saves and quits, in that order.
 */
#include "FillCommand.h"

#include "docx/WordApplication.h"

#include <QFile>

namespace vormid::cli {

QString FillCommand::name() const
{
    return QStringLiteral("fill");
}

QString FillCommand::summary() const
{
    return QStringLiteral("заполнить якоря шаблона значениями и сохранить документ");
}

QString FillCommand::help() const
{
    return QStringLiteral("Использование: vormid-cli fill ШАБЛОН.docx ДОКУМЕНТ.docx [ЗНАЧЕНИЕ...]\n"
                          "Открывает шаблон, заменяет каждый якорь <qK> K-м значением (K = 1, 2, ... по порядку,\n"
                          "как окно заполнения) везде, где Word показывает текст, и сохраняет документ.\n"
                          "Шаблон не меняется; при ошибке документ не создаётся.");
}

int FillCommand::execute(const QStringList& args, QTextStream& /*out*/, QTextStream& err)
{
    if (args.size() < 2) {
        err << help() << '\n';
        return 2;
    }
    engine::WordApplication word;
    word.open(QFile::encodeName(args.at(0)).toStdString());
    // Values start at index 2, so args[2] fills anchor 1 and args[4] fills anchor 3. With no
    // values the loop does not run and the document is saved unfilled.
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QByteArray value = args.at(i).toUtf8();
        word.replaceAll(engine::anchorText(static_cast<unsigned>(i - 1)), std::string_view(value.constData(), value.size()));
    }
    word.saveAs(QFile::encodeName(args.at(1)).toStdString());
    word.quit();
    return 0;
}

} // namespace vormid::cli
