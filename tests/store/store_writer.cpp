// A second process writing into the same database: the tests of concurrent use start it.
// store_writer DATABASE PREFIX COUNT
// Opens the store, prints "ready", then adds COUNT client templates PREFIX-1 ... PREFIX-COUNT,
// each with one category and two fields, one transaction per template.

#include "TemplateStore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    QTextStream out(stdout);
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
