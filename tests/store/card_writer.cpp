// A workstation saving a card: the tests of two saves of one card start it.
//   card_writer file PATH | server CONNECTION save TITLE VALUE BARRIER_FD
// Reads the card TITLE, prints "ready" and reads BARRIER_FD until end of file, then gives its
// row "Телефон" the value VALUE and saves it. Exits 0 when saved, 3 when the save was refused
// because the card changed meanwhile (the message on standard error), 1 on another failure.

#include "store/CardStore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <unistd.h>

using namespace vormid::store;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7 || args[3] != QStringLiteral("save"))
        return 2;
    QTextStream err(stderr);
    try {
        TemplateStore store(args[1] == QStringLiteral("server") ? StoreLocation::server(args[2]) : StoreLocation::file(args[2]));
        std::optional<Card> card = store.cards().find_card_titled(args[4]);
        if (!card) {
            err << "no card " << args[4] << '\n';
            return 1;
        }
        QTextStream(stdout) << "ready\n" << Qt::flush;
        char byte;
        while (::read(args[6].toInt(), &byte, 1) > 0) {
        }
        for (CardRow& row : card->rows) {
            if (row.name == QStringLiteral("Телефон"))
                row.value = args[5];
        }
        store.cards().update_card(*card);
    } catch (const CardConflict& e) {
        err << e.what() << '\n' << Qt::flush;
        return 3;
    } catch (const std::exception& e) {
        err << e.what() << '\n' << Qt::flush;
        return 1;
    }
    return 0;
}
