// edit_template DATABASE TEMPLATE_FOLDER KEY NAME: gives the template of KEY the name NAME, as
// the editing window does, once released. It opens the store, says "ready" on standard output
// and waits for a line on standard input; then it edits and exits with 0, or prints the
// refusal on standard error and exits with 1.

#include "store/TemplateStore.h"
#include "templates/TemplateEditing.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    using namespace vormid;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4)
        return 2;
    QTextStream err(stderr);
    try {
        store::TemplateStore store(args.at(0));
        store.open();
        const qint64 key = args.at(2).toLongLong();
        templates::NewTemplate edited = templates::storedTemplate(store, args.at(1), key);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
        edited.name = args.at(3);
        templates::updateTemplate(store, args.at(1), key, edited, templates::SourceCopy::Saved);
        return 0;
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
