/*
 * Adds a document to the standard set: one row in the store and one copy in the package subfolder
 * of the template folder. The arguments, the folder and the source are checked before the store is
 * used; the free name and free target are checked inside a transaction. The row is then inserted,
 * the file copied and the transaction committed, in that order, so an exception at any of these
 * steps can still take back the earlier ones. A wrong argument count returns 2, and other refusals
 * are thrown.
 */
#include "AddStandardCommand.h"

#include "TemplateStore.h"
#include "app/NameRules.h"
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace vormid::cli {

namespace {

[[noreturn]] void refuse(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Copies through a temporary file beside the target, renamed into place when complete.
void copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(source, in.errorString()));
    // The target appears under its name at commit(). When a refusal throws before that, the
    // destructor discards the temporary file and the target path stays as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        refuse(QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, out.errorString()));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        // read() gives -1 on an error and 0 at the end of the file, so a failed read must not be
        // taken for the end: a shortened copy would be committed.
        if (got < 0)
            refuse(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(source, in.errorString()));
        if (got == 0)
            break;
        if (out.write(buffer, got) != got)
            refuse(QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, out.errorString()));
    }
    if (!out.commit())
        refuse(QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, out.errorString()));
}

} // namespace

QString AddStandardCommand::name() const
{
    return QStringLiteral("add-standard");
}

QString AddStandardCommand::summary() const
{
    return QStringLiteral("добавить документ в стандартный набор");
}

QString AddStandardCommand::help() const
{
    return QStringLiteral(
        "Использование: vormid-cli add-standard НАЗВАНИЕ ОПИСАНИЕ ФАЙЛ.docx\n"
        "Копирует ФАЙЛ в подпапку «Стандартный пакет» папки шаблонов (путь берётся из\n"
        "файла way.txt рабочей папки) под именем «НАЗВАНИЕ.docx» и добавляет в базу\n"
        "Vormid_DB.mdb шаблон вида «стандарт» с этим названием и описанием.\n"
        "Название должно годиться в имя файла и не совпадать (без учёта регистра) с\n"
        "названием уже существующего шаблона; существующий файл не перезаписывается.\n"
        "При любой ошибке не остаётся ни записи в базе, ни скопированного файла.");
}

int AddStandardCommand::execute(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 3) {
        err << help() << '\n';
        return 2;
    }
    const QString& name = args[0];
    const QString& description = args[1];
    const QString& source = args[2];

    // The name becomes a file name further down, so it is checked before any path is built from
    // it.
    if (!app::isValidFileName(name))
        refuse(app::invalidNameMessage());

    const QString folder = app::readSettingLine(app::templateFolderSettingFile());
    if (folder.isEmpty())
        refuse(QStringLiteral("Папка шаблонов не выбрана: выберите её в программе vormid (раздел «Настройки») "
                              "или запишите её путь в файл %1 рабочей папки")
                   .arg(app::templateFolderSettingFile()));
    if (!QFileInfo(folder).isDir())
        refuse(QStringLiteral("Папка шаблонов «%1» (из файла %2) не найдена").arg(folder, app::templateFolderSettingFile()));

    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists())
        refuse(QStringLiteral("Файл «%1» не найден").arg(source));
    if (!sourceInfo.isFile())
        refuse(QStringLiteral("«%1» не является обычным файлом").arg(source));
    if (!sourceInfo.isReadable())
        refuse(QStringLiteral("Нет доступа на чтение файла «%1»").arg(source));

    store::TemplateStore store(store::defaultDatabaseName());
    // Taken before the checks: another writer cannot slip the same name in between.
    store::TemplateStore::Transaction transaction(store);
    if (store.template_exists(name))
        refuse(app::duplicateNameMessage());

    const QString packageFolder = app::joinPath({folder, QStringLiteral("Стандартный пакет")});
    const QString target = app::joinPath({packageFolder, name + QStringLiteral(".docx")});
    // The link test catches a dangling link, for which exists() is false.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        refuse(QStringLiteral("Файл «%1» уже существует; переименуйте или уберите его, чтобы добавить шаблон").arg(target));

    // Remembered before mkpath(), because afterwards nothing tells a folder made by this run from
    // one that was there.
    const bool folderExisted = QFileInfo(packageFolder).isDir();
    if (!folderExisted && !QDir().mkpath(packageFolder))
        refuse(QStringLiteral("Не удалось создать папку «%1»").arg(packageFolder));

    // Set once copyFile() has returned. Until then a file at the target is not this run's copy,
    // and the cleanup must leave it alone.
    bool copied = false;
    try {
        store.add_template_of_kind(name, description, store::standardKind());
        copyFile(sourceInfo.absoluteFilePath(), target);
        copied = true;
        // Committing last makes the row permanent only when its document is in place.
        transaction.commit();
    } catch (...) {
        // The row goes with the transaction; the copy and a folder made for it go here.
        if (copied)
            QFile::remove(target);
        // rmdir() removes an empty folder only, so a file put there meanwhile keeps it; the copy
        // therefore has to be removed first.
        if (!folderExisted)
            QDir().rmdir(packageFolder);
        throw;
    }
    out << QStringLiteral("Шаблон «%1» добавлен в стандартный набор: %2").arg(name, target) << '\n';
    return 0;
}

} // namespace vormid::cli
