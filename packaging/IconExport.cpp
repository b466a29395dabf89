// Writes the program's picture as the menu icon: FOLDER/<n>x<n>/apps/vormid.png for each
// size n given, in the layout of the hicolor icon theme. Run at build time.

#include "app/DocumentIcon.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    const QImage picture = vormid::ui::drawDocumentIcon();
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        const QImage icon = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (size <= 0 || !QDir().mkpath(folder) || !icon.save(folder + QStringLiteral("/vormid.png"), "PNG")) {
            std::fprintf(stderr, "%s: cannot write the %s px icon into %s\n", argv[0], argv[i], argv[1]);
            return 1;
        }
    }
    return 0;
}
