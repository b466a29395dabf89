// vormid-cli copy-catalogue --to CONNINFO | --from CONNINFO: the working folder's file
// catalogue into an empty server catalogue, or back.

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "store/TemplateStore.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace vormid::cli {

namespace {

// Copies a whole catalogue between the working folder's database file and a server database, with
// one execute for both directions. The option given decides which store is source and which is
// target; from there on the code is the same, and TemplateStore::copyFrom does the copying and
// returns the row counts that are printed. The checks on the source come before the copy, and on
// the way from the server also before the working folder is prepared, so a refused source leaves
// no new folder behind.
const Option kTo{QStringLiteral("--to"), QStringLiteral("ПОДКЛЮЧЕНИЕ"), QStringLiteral("база на сервере, куда копировать")};
const Option kFrom{QStringLiteral("--from"), QStringLiteral("ПОДКЛЮЧЕНИЕ"),
                   QStringLiteral("база на сервере, откуда копировать")};

class CopyCatalogue final : public Command
{
public:
    CopyCatalogue()
    {
        name = QStringLiteral("copy-catalogue");
        summary = QStringLiteral("перенести базу шаблонов на сервер PostgreSQL или обратно");
        description = QStringLiteral(
            "--to: копирует базу Vormid_DB.mdb рабочей папки в базу на сервере; --from: базу на\n"
            "сервере в Vormid_DB.mdb рабочей папки (файл создаётся, если его нет). Шаблоны, их\n"
            "категории и поля переносятся с теми же ключами и в том же порядке, одной транзакцией;\n"
            "новые ключи продолжаются после скопированных. Карточки своей организации и контрагентов\n"
            "и журнал документов переносятся с ними, в том же порядке. База, в которую копируют,\n"
            "должна быть пустой (без таблиц или без строк), иначе она остаётся как была; в базе, из\n"
            "которой копируют, должны быть таблицы шаблонов. Документы шаблонов не копируются: они\n"
            "лежат в папке шаблонов. Пароль в строке подключения не указывается: он берётся из\n"
            "~/.pgpass.");
        options = {&kTo, &kFrom};
        // execute looks only at --to and takes its absence to mean --from, so it depends on
        // exactly one of the two being given.
        choice = Choice::ExactlyOne;
    }

    int execute(Run& run) const override
    {
        const bool toServer = run.invocation.isSet(kTo);
        store::TemplateStore server(store::StoreLocation::server(run.invocation.value(toServer ? kTo : kFrom)));
        // Out of a database without our tables (a misspelt name, perhaps) nothing is copied, and
        // nothing is made there or here.
        if (!toServer && !server.exists())
            throw std::runtime_error(QStringLiteral("в базе «%1» нет таблиц шаблонов Vormid (inform_examp, categories, poles): копировать нечего")
                                         .arg(server.location().displayName())
                                         .toStdString());
        // Into the working folder's file the folder is made; out of it, the file must be there.
        const QString folder = toServer ? run.place.folder() : run.place.preparedFolder();
        const QString database = QDir(folder).filePath(store::defaultDatabaseName());
        // Only the copy to the server needs the file beforehand; in the other direction it is the
        // target and may be missing. The test runs before a store is opened on that path.
        if (toServer && !QFileInfo::exists(database))
            throw std::runtime_error(QStringLiteral("в рабочей папке %1 нет базы %2: копировать нечего")
                                         .arg(folder, store::defaultDatabaseName())
                                         .toStdString());
        store::TemplateStore local(store::StoreLocation::file(database));
        // These are references to the two stores above, not copies, so both directions share the
        // single copyFrom call. With --to, local is read and server is written; with --from the
        // roles swap.
        store::TemplateStore& source = toServer ? local : server;
        store::TemplateStore& target = toServer ? server : local;
        const store::TemplateStore::CopiedRows copied = target.copyFrom(source);
        // The two names fill %1 and %2 together; each later arg() fills the lowest number still
        // left, so the counts must keep the order of %3 to %7 in the text.
        run.out << QStringLiteral("Скопировано из «%1» в «%2»: шаблонов %3, категорий %4, полей %5, карточек %6, "
                                  "записей журнала документов %7.")
                       .arg(source.location().displayName(), target.location().displayName())
                       .arg(copied.templates)
                       .arg(copied.categories)
                       .arg(copied.fields)
                       .arg(copied.cards)
                       .arg(copied.documents)
                << '\n';
        return 0;
    }
};

} // namespace

const Command& copyCatalogueCommand()
{
    // Built on the first call and kept until the program ends, so the address that allCommands()
    // puts in its list stays valid.
    static const CopyCatalogue command;
    return command;
}

} // namespace vormid::cli
