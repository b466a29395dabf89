#include "app/Startup.h"

#include "app/Look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLineEdit>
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
    // Sized in pixels, not points, so that text keeps its proportion to windows laid out in fixed
    // pixels.
    font.setPixelSize(12);
    return font;
}

bool installRussianTranslations(QCoreApplication& app)
{
    // The application owns the translator, which must live as long as it is installed; one that
    // failed to load is deleted at once.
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
    // An edit the focus leaves for another control of its window shows its text from the
    // start again: a long name read from its end (Tab selects it all) would hide its start.
    QObject::connect(&app, &QApplication::focusChanged, &app, [](QWidget* old, QWidget* now) {
        auto* edit = qobject_cast<QLineEdit*>(old);
        if (edit && now && now->window() == edit->window())
            edit->setCursorPosition(0);
    });
    QApplication::setFont(programFont());
    if (!installRussianTranslations(app))
        qWarning("Qt's Russian translations (qtbase_ru.qm) are missing in %s: install qt6-translations-l10n",
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

} // namespace vormid::ui
