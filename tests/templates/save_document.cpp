// save_document file DATABASE | server CONNECTION  TEMPLATE_FOLDER DOCUMENT_FOLDER TEMPLATE DOCUMENT:
// saves one document of the template as the filling window does, its number the next free
// one, once released. It opens the store, says "ready" on standard output and waits for a
// line on standard input; then it saves, prints the number and exits with 0, or prints the
// failure on standard error and exits with 1.

#include "store/TemplateStore.h"
#include "templates/DocumentJournal.h"
#include "templates/TemplateFields.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    using namespace vormid;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 6)
        return 2;
    QTextStream err(stderr);
    try {
        store::TemplateStore store(args.at(0) == QStringLiteral("server") ? store::StoreLocation::server(args.at(1))
                                                                          : store::StoreLocation::file(args.at(1)));
        store.open();
        const templates::TemplateFields templ = templates::templateFields(store, args.at(4));
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
        QStringList values;
        for (const templates::TemplateField& field : templ.fields)
            values << (field.kind() == forms::FieldKind::DocumentNumber ? QString() : args.at(5));
        const templates::SavedDocument saved =
            templates::produceRecordedDocument(store, args.at(2), args.at(3), templ, args.at(5), values);
        std::printf("%lld\n", static_cast<long long>(saved.number.value_or(0)));
        return 0;
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
