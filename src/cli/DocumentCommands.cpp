#include "cli/DocumentCommands.h"

#include "docx/AnchorScan.h"
#include "docx/WordApplication.h"
#include "templates/AnchorReport.h"
#include "templates/DocumentProduction.h"
#include "templates/DocxConversion.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/PdfConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace vormid::cli {

namespace {

bool isPdfPath(const QString& path)
{
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

// A word for a shell: as it is when it holds nothing a shell reads, else in single quotes.
QString shellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[\\w@%+=:,./-]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (plain.match(word).hasMatch())
        return word;
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// A document of another word processor is refused before the engine reads it, with the
// command that makes a .docx of it.
void requireWordDocument(const QString& path)
{
    const engine::ForeignFormat format = templates::foreignFormatOfFile(path);
    if (format == engine::ForeignFormat::None)
        return;
    QString docx = templates::docxBeside(path);
    if (docx == path)
        docx = path.chopped(QStringLiteral(".docx").size()) + QStringLiteral("-преобразованный.docx");
    templates::refuse(QStringLiteral("Не удалось открыть документ «%1»: %2. Преобразуйте его в .docx командой: "
                                     "vormid-cli convert %3 %4")
                          .arg(path, QString::fromStdString(engine::foreignFormatReason(format)), shellWord(path),
                               shellWord(docx)));
}

// vormid-cli convert DOCUMENT DOCUMENT.docx: a .docx made of a .doc, .odt or .rtf by LibreOffice.
int convert(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const QString& source = invocation.arguments.at(0);
    const QString& target = invocation.arguments.at(1);
    if (!target.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive))
        templates::refuse(QStringLiteral("Документ «%1» должен иметь расширение .docx").arg(target));
    const QFileInfo info(source);
    if (!info.exists())
        templates::refuse(QStringLiteral("Файл «%1» не найден").arg(source));
    if (templates::foreignFormatOfFile(source) == engine::ForeignFormat::None)
        templates::refuse(QStringLiteral("«%1» не документ Word 97–2003 (.doc), OpenDocument (.odt) или RTF (.rtf): "
                                         "преобразуются только такие документы")
                              .arg(source));
    const QFileInfo written(target);
    if (written.exists() && written.canonicalFilePath() == info.canonicalFilePath())
        templates::refuse(QStringLiteral("«%1» — сам преобразуемый документ: укажите другое имя для .docx").arg(target));
    if (written.exists() && !invocation.options.contains(QStringLiteral("--overwrite")))
        templates::refuse(QStringLiteral("Файл «%1» уже есть; чтобы заменить его, добавьте --overwrite").arg(target));
    templates::convertToDocx(source, target);
    out << QStringLiteral("Документ «%1» создан из «%2».").arg(target, source) << '\n';
    return 0;
}

// vormid-cli fill TEMPLATE.docx OUTPUT [VALUE...]: the k-th value fills anchor k, in
// increasing k, as the filling window fills them. An OUTPUT ending in ".pdf" gets only the
// PDF: the filled .docx lives in a temporary folder until LibreOffice has read it.
int fill(const Invocation& invocation, QTextStream&, QTextStream&)
{
    const QStringList& args = invocation.arguments;
    const QString& output = args.at(1);
    std::optional<QTemporaryDir> intermediate;
    QString document = output;
    if (isPdfPath(output)) {
        templates::requireLibreOffice();
        intermediate.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-fill-XXXXXX")));
        if (!intermediate->isValid())
            templates::refuse(QStringLiteral("Не удалось создать временную папку: %1").arg(intermediate->errorString()));
        document = intermediate->filePath(QStringLiteral("document.docx"));
    }
    requireWordDocument(args.at(0));
    engine::WordApplication word;
    word.open(templates::toFsPath(args.at(0)));
    templates::fillAnchors(word, args.mid(2));
    word.saveAs(templates::toFsPath(document));
    word.quit();
    if (intermediate)
        templates::convertToPdf({{document, output}});
    return 0;
}

// vormid-cli anchors FILE.docx: "<qK>", a tab and the number of occurrences, one line per
// anchor number found, in increasing K; then "неверный якорь", a tab, the text as written, a
// tab and where it stands, one line per broken spelling.
int anchors(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    requireWordDocument(invocation.arguments.at(0));
    const engine::AnchorScan scan = templates::scanDocument(invocation.arguments.at(0));
    for (const auto& [number, count] : scan.counts())
        out << QString::fromStdString(engine::anchorText(number)) << '\t' << count << '\n';
    for (const engine::AnchorScan::Broken& broken : scan.broken()) {
        out << QStringLiteral("неверный якорь\t") << QString::fromStdString(broken.text) << '\t'
            << QString::fromUtf8(engine::storyName(broken.story)) << '\n';
    }
    return 0;
}

} // namespace

QList<Command> documentCommands()
{
    using Count = Argument::Count;
    return {
        {QStringLiteral("fill"),
         QStringLiteral("заполнить якоря шаблона значениями и сохранить документ"),
         QStringLiteral("Открывает шаблон, заменяет каждый якорь <qK> K-м значением (K = 1, 2, ... по порядку,\n"
                        "как окно заполнения) везде, где Word показывает текст, и сохраняет документ.\n"
                        "Документ с расширением .pdf сохраняется только в PDF (через LibreOffice).\n"
                        "Шаблон не меняется; при ошибке документ не создаётся."),
         {},
         false,
         {{QStringLiteral("ШАБЛОН.docx")}, {QStringLiteral("ДОКУМЕНТ.docx|.pdf")}, {QStringLiteral("ЗНАЧЕНИЕ"), Count::Any}},
         fill},
        {QStringLiteral("anchors"),
         QStringLiteral("показать якоря <qK> документа и сколько раз каждый встречается"),
         QStringLiteral("Для каждого номера K, чей якорь <qK> есть в тексте документа (включая колонтитулы,\n"
                        "сноски и надписи), печатает строку «<qK>», табуляцию и число вхождений, по возрастанию K.\n"
                        "Затем для каждого написания, похожего на якорь, но неверного (<q 3>, <q03>, q3>, <q3 ...),\n"
                        "которое заполнено не будет: «неверный якорь», табуляция, текст как написан, табуляция,\n"
                        "где он стоит (основной текст, верхний колонтитул, нижний колонтитул, сноска, концевая\n"
                        "сноска, надпись)."),
         {},
         false,
         {{QStringLiteral("ДОКУМЕНТ.docx")}},
         anchors},
        {QStringLiteral("convert"),
         QStringLiteral("сделать документ Word (.docx) из документа .doc, .odt или .rtf"),
         QStringLiteral("Делает из ДОКУМЕНТА (Word 97–2003 .doc, OpenDocument .odt или RTF .rtf; формат\n"
                        "узнаётся по содержимому файла) документ Word ДОКУМЕНТ.docx с помощью LibreOffice.\n"
                        "Исходный документ не меняется. Новый документ записывается целиком или не\n"
                        "записывается; существующий файл заменяется только с --overwrite."),
         {{QStringLiteral("--overwrite"), QString(), QStringLiteral("заменить уже существующий ДОКУМЕНТ.docx")}},
         false,
         {{QStringLiteral("ДОКУМЕНТ.doc|.odt|.rtf"), Count::One, true}, {QStringLiteral("ДОКУМЕНТ.docx"), Count::One, true}},
         convert},
    };
}

} // namespace vormid::cli
