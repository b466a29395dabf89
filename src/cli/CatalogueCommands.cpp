#include "cli/CatalogueCommands.h"

namespace vormid::cli {

QList<Command> catalogueCommands(const std::function<Run(const QString& name)>& runOf)
{
    using Count = Argument::Count;
    return {
        {QStringLiteral("init"),
         QStringLiteral("создать пустую базу шаблонов, если её нет"),
         QStringLiteral("Создаёт в рабочей папке базу шаблонов Vormid_DB.mdb с пустыми таблицами, если её нет.\n"
                        "Существующая база не меняется; файл с этим именем, который не является базой Vormid,\n"
                        "остаётся нетронутым, и команда сообщает об ошибке."),
         {},
         false,
         {},
         runOf(QStringLiteral("init"))},
        {QStringLiteral("list"),
         QStringLiteral("показать шаблоны: все, одного вида или по части названия"),
         QStringLiteral("Выводит шаблоны из базы Vormid_DB.mdb рабочей папки в порядке добавления,\n"
                        "по одному в строке: название, табуляция, описание. Переводы строк и табуляции\n"
                        "внутри описания заменяются пробелами. Регистр букв не учитывается;\n"
                        "символы % и _ ищутся как есть."),
         {{QStringLiteral("--kind"), QStringLiteral("ВИД"),
           QStringLiteral("только шаблоны этого вида (\"стандарт\" или \"клиентский\")")},
          {QStringLiteral("--search"), QStringLiteral("ТЕКСТ"),
           QStringLiteral("только шаблоны, в названии которых есть этот текст; пустой текст показывает все")}},
         true,
         {},
         runOf(QStringLiteral("list"))},
        {QStringLiteral("add-standard"),
         QStringLiteral("добавить документ в стандартный набор"),
         QStringLiteral("Копирует ФАЙЛ в подпапку «Стандартный пакет» папки шаблонов (путь берётся из\n"
                        "файла way.txt рабочей папки) под именем «НАЗВАНИЕ.docx» и добавляет в базу\n"
                        "Vormid_DB.mdb шаблон вида «стандарт» с этим названием и описанием.\n"
                        "Название должно годиться в имя файла и не совпадать (без учёта регистра) с\n"
                        "названием уже существующего шаблона; чужой файл с этим именем не перезаписывается.\n"
                        "При любой ошибке, даже при внезапной остановке, не остаётся ни записи в базе, ни\n"
                        "скопированного файла."),
         {},
         false,
         {{QStringLiteral("НАЗВАНИЕ")}, {QStringLiteral("ОПИСАНИЕ")}, {QStringLiteral("ФАЙЛ.docx"), Count::One, true}},
         runOf(QStringLiteral("add-standard"))},
        {QStringLiteral("sample"),
         QStringLiteral("создать пример рабочей папки: шаблоны, папку документов и базу"),
         QStringLiteral("Если в рабочей папке ещё нет базы Vormid_DB.mdb, создаёт в ПАПКЕ (по умолчанию в рабочей\n"
                        "папке) папку шаблонов templates/ (со стандартным пакетом) и папку документов documents/,\n"
                        "а в рабочей папке файлы настроек way.txt и way_doc.txt и базу с двумя стандартными и\n"
                        "двумя клиентскими шаблонами. Документ шаблона, который уже есть, не перезаписывается.\n"
                        "Если база уже есть, ничего не меняет."),
         {},
         false,
         {{QStringLiteral("ПАПКА"), Count::Optional, true}},
         runOf(QStringLiteral("sample"))},
    };
}

} // namespace vormid::cli
