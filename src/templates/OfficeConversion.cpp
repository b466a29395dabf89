#include "templates/OfficeConversion.h"

#include "base/QtReason.h"
#include "docx/AtomicFile.h"
#include "templates/ExternalProgram.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace vormid::templates {

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("«%1»").arg(path);
}

// Whether LibreOffice wrote a file of the format at path.
bool isWritten(const QString& path, const OfficeFormat& format)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(format.magic.size()) == format.magic;
}

// What LibreOffice said, for the detail line: without the lines it writes for every document
// ("convert … using filter …"), which name only our temporary copies.
QString libreOfficeWords(const QString& output)
{
    static const QRegularExpression routine(QStringLiteral("^(convert |Warning: failed to launch javaldx)"));
    QStringList kept;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!routine.match(line.trimmed()).hasMatch())
            kept.append(line.trimmed());
    }
    const QString words = outputTail(kept.join(QLatin1Char(' ')));
    return words.isEmpty() ? QString() : QStringLiteral("LibreOffice: ") + words;
}

} // namespace

QString requireLibreOffice(const QString& missingMessage)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        refuse(missingMessage);
    return soffice;
}

void convertWithLibreOffice(const QList<ConversionTarget>& targets, const OfficeFormat& format,
                            std::chrono::milliseconds limit, int documentsPerProcess)
{
    if (targets.isEmpty())
        return;
    const QString soffice = requireLibreOffice(format.missing);

    // Removed when this function leaves, whichever way.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("vormid-%1-XXXXXX").arg(format.extension)));
    if (!work.isValid())
        refuse(base::withDetail(QStringLiteral("Не удалось создать временную папку для преобразования %1").arg(format.into),
                                work.errorString()));
    const QDir input(work.filePath(QStringLiteral("documents")));
    const QDir output(work.filePath(QStringLiteral("converted")));
    const QString temporary = work.filePath(QStringLiteral("tmp"));
    makeFolder(input.path());
    makeFolder(output.path());
    makeFolder(temporary);
    const auto numbered = [](qsizetype i, const QString& extension) {
        return QString::number(i + 1) + QLatin1Char('.') + extension;
    };

    // LibreOffice reads numbered copies: their outputs cannot collide however the documents are
    // named, and it leaves its lock files here rather than beside the user's documents.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        QFile document(targets.at(i).document);
        if (!document.copy(input.filePath(numbered(i, targets.at(i).extension))))
            refuse(base::withDetail(QStringLiteral("Не удалось прочитать документ %1").arg(quoted(targets.at(i).document)),
                                    document.errorString()));
    }

    const QStringList options{QStringLiteral("-env:UserInstallation=")
                                  + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded),
                              QStringLiteral("--headless"),
                              QStringLiteral("--norestore"),
                              QStringLiteral("--nologo"),
                              QStringLiteral("--convert-to"),
                              format.filter,
                              QStringLiteral("--outdir"),
                              output.path()};
    const qsizetype perProcess = std::max(documentsPerProcess, 1);
    for (qsizetype first = 0; first < targets.size(); first += perProcess) {
        const qsizetype end = std::min(first + perProcess, targets.size());
        QStringList arguments = options;
        for (qsizetype i = first; i < end; ++i)
            arguments.append(input.filePath(numbered(i, targets.at(i).extension)));
        // LibreOffice's own temporary files go with the folder too.
        const ProgramRun run = runProgram(soffice, arguments, limit, work.path(), {{QStringLiteral("TMPDIR"), temporary}});
        if (run.outcome == ProgramRun::Outcome::TimedOut)
            refuse(QStringLiteral("LibreOffice не закончил преобразование %1 за %2 с и был остановлен; %3")
                       .arg(format.into)
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count())
                       .arg(format.nothingMade));
        if (run.outcome == ProgramRun::Outcome::FailedToStart)
            refuse(base::withDetail(QStringLiteral("Не удалось запустить LibreOffice (%1)").arg(soffice), run.output));
        QStringList failed;
        for (qsizetype i = first; i < end; ++i) {
            if (!isWritten(output.filePath(numbered(i, format.extension)), format))
                failed.append(quoted(targets.at(i).document));
        }
        if (!failed.isEmpty())
            refuse(base::withDetail(QStringLiteral("LibreOffice не смог преобразовать %1: %2. %3.")
                                        .arg(format.into, failed.join(QStringLiteral(", ")), format.nothingMade),
                                    libreOfficeWords(run.output)));
    }

    for (qsizetype i = 0; i < targets.size(); ++i) {
        QFile converted(output.filePath(numbered(i, format.extension)));
        if (!converted.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("Не удалось прочитать то, что LibreOffice сделал из документа %1: %2")
                       .arg(quoted(targets.at(i).document), base::fileReason(converted)));
        const QByteArray bytes = converted.readAll();
        engine::AtomicFile::writeFile(toFsPath(targets.at(i).output), bytes.constData(), std::size_t(bytes.size()));
    }
}

} // namespace vormid::templates
