// A second process writing into the same catalogue: the tests of concurrent use start it.
//   store_writer file PATH | server CONNECTION   then one of
//     add PREFIX COUNT [BARRIER_FD]     adds COUNT client templates PREFIX-1 ... PREFIX-COUNT,
//                                       each with one category and two fields, one
//                                       transaction per template
//     register NAME PAUSE_MS [BARRIER_FD]
//                                       in one transaction: looks whether NAME exists, waits
//                                       PAUSE_MS, and adds it unless it did; exits 3 ("exists")
//                                       when it did
// With BARRIER_FD it loads the database driver, prints "waiting" and reads that descriptor
// until end of file before it touches the catalogue, so that many writers can be released at
// one moment. It then opens the store and prints "ready".

#include "store/TemplateStore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTextStream>
#include <QThread>

#include <unistd.h>

using vormid::store::StoreLocation;
using vormid::store::TemplateStore;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 && args.size() != 7)
        return 2;
    QTextStream out(stdout);
    if (args.size() == 7) {
        // The database driver is loaded before the release, so that the writers reach the
        // catalogue as close together as they can.
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("warm-up"));
        QSqlDatabase::removeDatabase(QStringLiteral("warm-up"));
        out << "waiting\n";
        out.flush();
        char byte;
        const int barrier = args[6].toInt();
        while (::read(barrier, &byte, 1) > 0) {
        }
    }
    try {
        TemplateStore store(args[1] == QStringLiteral("server") ? StoreLocation::server(args[2])
                                                                : StoreLocation::file(args[2]));
        store.open();
        out << "ready\n";
        out.flush();
        if (args[3] == QStringLiteral("register")) {
            TemplateStore::Transaction transaction(store);
            if (store.template_exists(args[4])) {
                out << "exists\n";
                return 3;
            }
            QThread::msleep(args[5].toULong());
            store.add_field(store.add_category(store.add_template(args[4], QString()), args[4]), QStringLiteral("поле"));
            transaction.commit();
            return 0;
        }
        const int count = args[5].toInt();
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("%1-%2").arg(args[4]).arg(i);
            TemplateStore::Transaction transaction(store);
            const qint64 key = store.add_template(name, QStringLiteral("описание"));
            const qint64 category = store.add_category(key, name);
            store.add_field(category, QStringLiteral("первое"));
            store.add_field(category, QStringLiteral("второе"));
            transaction.commit();
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    return 0;
}
