// vormid-cli convert [--overwrite] DOCUMENT DOCUMENT.docx: a .docx made of a .doc, .odt or .rtf
// by LibreOffice. The source is not changed; the .docx is written whole or not at all.

#include "cli/Convert.h"

#include "cli/Command.h"
#include "docx/DocumentFormat.h"
#include "templates/DocxConversion.h"
#include "templates/Messages.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace vormid::cli {

namespace {

// Makes a .docx from a document of another word processor, and turns away such documents where a
// .docx is needed. Both jobs rest on the same format detection, used in opposite senses:
// Convert::execute refuses a source that is not foreign, requireWordDocument refuses one that is.
// The refusal text carries a ready command line, with its name read from the object
// convertCommand() returns and its paths passed through shellWord.
const Option kOverwrite{QStringLiteral("--overwrite"), QString(), QStringLiteral("заменить уже существующий ДОКУМЕНТ.docx")};
const QString kDocx = QStringLiteral(".docx");

// A word for a shell: as it is when it holds nothing a shell reads, else in single quotes.
QString shellWord(const QString& word)
{
    // With Unicode properties on, \w also matches Cyrillic letters, so a Russian file name without
    // spaces stays unquoted. The + asks for at least one character, so an empty word falls through
    // and becomes ''.
    static const QRegularExpression plain(QStringLiteral("^[\\w@%+=:,./-]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (plain.match(word).hasMatch())
        return word;
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

class Convert final : public Command
{
public:
    Convert()
    {
        name = QStringLiteral("convert");
        summary = QStringLiteral("сделать документ Word (.docx) из документа .doc, .odt или .rtf");
        description = QStringLiteral(
            "Делает из ДОКУМЕНТА (Word 97–2003 .doc, OpenDocument .odt или RTF .rtf; формат\n"
            "узнаётся по содержимому файла) документ Word ДОКУМЕНТ.docx с помощью LibreOffice.\n"
            "Исходный документ не меняется. Новый документ записывается целиком или не\n"
            "записывается; существующий файл заменяется только с --overwrite.");
        options = {&kOverwrite};
        arguments = {{QStringLiteral("ДОКУМЕНТ.doc|.odt|.rtf"), Argument::Count::One, Argument::Type::Path},
                     {QStringLiteral("ДОКУМЕНТ.docx"), Argument::Count::One, Argument::Type::Path}};
    }

    int execute(Run& run) const override
    {
        const QString& source = run.invocation.arguments.at(0);
        const QString& target = run.invocation.arguments.at(1);
        if (!target.endsWith(kDocx, Qt::CaseInsensitive))
            templates::refuse(QStringLiteral("Документ «%1» должен иметь расширение .docx").arg(target));
        const QFileInfo info(source);
        if (!info.exists())
            templates::refuse(QStringLiteral("Файл «%1» не найден").arg(source));
        if (templates::foreignFormatOfFile(source) == engine::ForeignFormat::None)
            templates::refuse(QStringLiteral("«%1» не документ Word 97–2003 (.doc), OpenDocument (.odt) или RTF "
                                             "(.rtf): преобразуются только такие документы")
                                  .arg(source));
        // canonicalFilePath() resolves links and relative parts, so two spellings of one file
        // compare equal; it is empty for a missing file, hence exists() first. This check stands
        // before the --overwrite one, so that the option cannot let the source be replaced, for
        // example an RTF file that is itself named .docx.
        const QFileInfo written(target);
        if (written.exists() && written.canonicalFilePath() == info.canonicalFilePath())
            templates::refuse(QStringLiteral("«%1» — сам преобразуемый документ: укажите другое имя для .docx").arg(target));
        if (written.exists() && !run.invocation.isSet(kOverwrite))
            templates::refuse(
                QStringLiteral("Файл «%1» уже есть; чтобы заменить его, добавьте %2").arg(target, kOverwrite.name));
        templates::convertToDocx(source, target);
        run.out << QStringLiteral("Документ «%1» создан из «%2».").arg(target, source) << '\n';
        return 0;
    }
};

} // namespace

const Command& convertCommand()
{
    static const Convert command;
    return command;
}

void requireWordDocument(const QString& path)
{
    const engine::ForeignFormat format = templates::foreignFormatOfFile(path);
    if (format == engine::ForeignFormat::None)
        return;
    // A foreign document may already bear the .docx name, and convert refuses a target that is its
    // source. The suggested name then changes: report.docx loses its five last characters and
    // becomes report-преобразованный.docx.
    QString docx = templates::docxBeside(path);
    if (docx == path)
        docx = path.chopped(kDocx.size()) + QStringLiteral("-преобразованный.docx");
    templates::refuse(QStringLiteral("Не удалось открыть документ «%1»: %2. Преобразуйте его в .docx командой: "
                                     "vormid-cli %3 %4 %5")
                          .arg(path, QString::fromStdString(engine::foreignFormatReason(format)),
                               convertCommand().name, shellWord(path), shellWord(docx)));
}

} // namespace vormid::cli
