/*
 * Recognises documents of other word processors by their first bytes and has LibreOffice make a
 * .docx of them. convertToDocx uses the same recognition to choose the extension of the copy
 * handed over, then passes a single job to the shared conversion code.
 */
#include "templates/DocxConversion.h"

#include "templates/Messages.h"

#include <QFile>
#include <QFileInfo>

namespace vormid::templates {

engine::ForeignFormat foreignFormatOfFile(const QString& path)
{
    QFile file(path);
    // isFile is asked first, so a folder or a pipe is turned away without being opened.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return engine::ForeignFormat::None;
    const QByteArray head = file.read(qint64(engine::kFormatHeadSize));
    // The view has the length really read, so a file shorter than kFormatHeadSize is judged by the
    // bytes it has.
    return engine::foreignFormatOf(std::string_view(head.constData(), std::size_t(head.size())));
}

void convertToDocx(const QString& source, const QString& target, std::chrono::milliseconds limit)
{
    // The copy LibreOffice reads is named after what it holds, whatever the source's name.
    QString extension = QStringLiteral("docx");
    switch (foreignFormatOfFile(source)) {
    case engine::ForeignFormat::Compound: extension = QStringLiteral("doc"); break;
    case engine::ForeignFormat::OpenDocument: extension = QStringLiteral("odt"); break;
    case engine::ForeignFormat::Rtf: extension = QStringLiteral("rtf"); break;
    case engine::ForeignFormat::None: break;
    }
    const OfficeFormat docx{QStringLiteral("docx:MS Word 2007 XML"),
                            QStringLiteral("docx"),
                            QByteArrayLiteral("PK\x03\x04"),
                            QStringLiteral("в формат Word (.docx)"),
                            QStringLiteral("Документ .docx не создан"),
                            noLibreOfficeForDocxMessage(source)};
    convertWithLibreOffice({{source, target, extension}}, docx, limit, 1);
}

QString docxBeside(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    // chopped leaves the dot in place: "/d/Акт.v2.odt" loses three characters and becomes
    // "/d/Акт.v2.docx". A name without a suffix gets its dot here.
    return (suffix.isEmpty() ? path + QLatin1Char('.') : path.chopped(suffix.size())) + QStringLiteral("docx");
}

} // namespace vormid::templates
