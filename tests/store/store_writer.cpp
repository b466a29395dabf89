// A second process writing into the same database: the tests of concurrent use start it.
// store_writer DATABASE PREFIX COUNT [BARRIER_FD]
// With BARRIER_FD it loads the database driver, prints "waiting" and reads that descriptor until end of file before it
// touches the database, so that many writers can be released at one moment. It then opens
// the store, prints "ready", and adds COUNT client templates PREFIX-1 ... PREFIX-COUNT, each
// with one category and two fields, one transaction per template.

#include "store/TemplateStore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTextStream>

#include <cstdio>

#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5)
        return 2;
    QTextStream out(stdout);
    if (args.size() == 5) {
        // The database driver is loaded before the release, so that the writers reach the
        // file as close together as they can.
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("warm-up"));
        QSqlDatabase::removeDatabase(QStringLiteral("warm-up"));
        out << "waiting\n";
        out.flush();
        char byte;
        const int barrier = args[4].toInt();
        while (::read(barrier, &byte, 1) > 0) {
        }
    }
    try {
        vormid::store::TemplateStore store(args[1]);
        store.open();
        out << "ready\n";
        out.flush();
        const int count = args[3].toInt();
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("%1-%2").arg(args[2]).arg(i);
            vormid::store::TemplateStore::Transaction transaction(store);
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
