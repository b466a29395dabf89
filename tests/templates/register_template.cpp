// register_template DATABASE TEMPLATE_FOLDER NAME SOURCE.docx: registers a client template as
// the registration window does, once released. It opens the store, says "ready" on standard
// output and waits for a line on standard input; then it registers and exits with 0, or prints
// the refusal on standard error and exits with 1. "--server CONNECTION" in place of DATABASE
// names a catalogue on a server; "--standard" before the folder registers a standard template.

#include "store/TemplateStore.h"
#include "templates/TemplateRegistration.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    using namespace vormid;
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool server = args.value(0) == QStringLiteral("--server");
    if (server)
        args.removeFirst();
    const bool standard = args.value(1) == QStringLiteral("--standard");
    if (standard)
        args.removeAt(1);
    if (args.size() != 4)
        return 2;
    QTextStream err(stderr);
    try {
        store::TemplateStore store(server ? store::StoreLocation::server(args.at(0)) : store::StoreLocation::file(args.at(0)));
        store.open();
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
        const templates::NewTemplate added{args.at(2), QStringLiteral("Описание"),
                                           standard ? store::standardKind() : store::clientKind(),
                                           {{QStringLiteral("Стороны"), {QStringLiteral("Исполнитель")}}}, args.at(3)};
        templates::registerTemplate(store, args.at(1), added, templates::SourceCopy::Saved);
        return 0;
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
