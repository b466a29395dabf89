#include "app/Startup.h"

#include "app/Look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vormid::ui {

QString programTitle()
{
    return QStringLiteral("Ostrel");
}

QFont programFont()
{
    QFont font;
    // The type the windows were laid out for, then metric stand-ins found on Debian.
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(12);
    return font;
}

bool installRussianTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void setUpApplication(QApplication& app)
{
    // Dates, numbers and Qt's own words in Russian, whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication::setStyle(makeProgramStyle());
    QApplication::setFont(programFont());
    if (!installRussianTranslations(app))
        qWarning("Qt's Russian translations (qtbase_ru.qm) are missing in %s: install qt6-translations-l10n",
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

} // namespace vormid::ui
