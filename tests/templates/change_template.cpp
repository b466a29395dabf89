// change_template CATALOGUE TEMPLATE_FOLDER OPERATION ARGUMENTS: one change of a catalogue, as
// the windows make it, in a process of its own that a test may kill at a crash point
// (templates/CrashPoints.h; VORMID_TEST_CRASH_AT names it). CATALOGUE is a database file or
// "server:CONNECTION". Operations:
//   edit KEY NAME SOURCE   the template of KEY gets NAME, the description "правка", the one
//                          category "B" with the field "b1" (a client template), and a new
//                          document copied from SOURCE
//   rename OLD NEW         as the catalogue's rename
//   add NAME SOURCE        a client template NAME ("описание", category "C", field "c1")
//   remove KEY             as "Удалить шаблон"
//   finish                 what the window does as it opens
// Exits with 0, or prints the refusal on standard error and exits with 1.

#include "store/TemplateStore.h"
#include "templates/CatalogueChange.h"
#include "templates/TemplateEditing.h"
#include "templates/TemplateRegistration.h"
#include "templates/TemplateRename.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

int main(int argc, char* argv[])
{
    using namespace vormid;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3)
        return 2;
    QTextStream err(stderr);
    try {
        const QString catalogue = args.at(0);
        store::TemplateStore store(catalogue.startsWith(QLatin1String("server:"))
                                       ? store::StoreLocation::server(catalogue.mid(7))
                                       : store::StoreLocation::file(catalogue));
        const QString folder = args.at(1);
        const QString operation = args.at(2);
        if (operation == QLatin1String("edit") && args.size() == 6) {
            const qint64 key = args.at(3).toLongLong();
            templates::NewTemplate edited = templates::storedTemplate(store, folder, key);
            edited.name = args.at(4);
            edited.description = QStringLiteral("правка");
            edited.categories = {{QStringLiteral("B"), {QStringLiteral("b1")}}};
            edited.sourceDocument = args.at(5);
            templates::updateTemplate(store, folder, key, edited, templates::SourceCopy::Verbatim);
        } else if (operation == QLatin1String("rename") && args.size() == 5) {
            templates::renameTemplate(store, folder, args.at(3), args.at(4));
        } else if (operation == QLatin1String("add") && args.size() == 5) {
            templates::registerTemplate(store, folder,
                                        {args.at(3), QStringLiteral("описание"), store::clientKind(),
                                         {{QStringLiteral("C"), {QStringLiteral("c1")}}}, args.at(4)},
                                        templates::SourceCopy::Verbatim);
        } else if (operation == QLatin1String("remove") && args.size() == 4) {
            templates::deleteTemplate(store, folder, args.at(3).toLongLong());
        } else if (operation == QLatin1String("finish") && args.size() == 3) {
            templates::finishChanges(store, folder);
        } else {
            return 2;
        }
        return 0;
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
