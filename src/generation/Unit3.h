#pragma once

// What the filling window and "Формировать" share: the find-and-replace step, the anchor
// of a field, the paths of the documents involved and the messages they show.

#include <QString>

#include <filesystem>

namespace vormid::engine {
class WordApplication;
}

namespace vormid::generation {

// Replaces every occurrence of searchstr in ww's open document by replacestr, literally.
void poisk_word(engine::WordApplication& ww, const QString& searchstr, const QString& replacestr);

// The anchor that the k-th field edit (from 1) fills: "<qk>".
QString anchorText(int k);

// The subfolder of both folders that holds the standard set.
inline QString standardPackageFolder() { return QStringLiteral("Стандартный пакет"); }

// The paths below are built from names that become file names; each throws
// std::runtime_error with the invalid-name message for a name that is no valid file name.

// Copying a standard template: from <template folder>/Стандартный пакет/NAME.docx into
// <document folder>/Стандартный пакет/Время NAME.docx.
struct StandardCopyPaths
{
    QString source;
    QString targetFolder;
    QString target;
};
StandardCopyPaths standardCopyPaths(const QString& templateFolder, const QString& documentFolder,
                                    const QString& templateName);

// Filling a client template: <template folder>/TEMPLATE.docx is filled and saved as
// <document folder>/TEMPLATE/DOCUMENT.docx.
struct FillingPaths
{
    QString templateDocument;
    QString outputFolder;
    QString outputDocument;
};
FillingPaths fillingPaths(const QString& templateFolder, const QString& documentFolder,
                          const QString& templateName, const QString& documentName);

// A path of ours as the engine takes it.
std::filesystem::path toFsPath(const QString& path);
QString fromFsPath(const std::filesystem::path& path);

// Creates folder with all missing parents; throws std::runtime_error naming it on failure.
void makeFolder(const QString& folder);

// The messages of document generation.
inline QString noDocumentNameMessage() { return QStringLiteral("Введите название шаблона"); }
inline QString emptyFieldMessage() { return QStringLiteral("Вы не заполнили все поля"); }
inline QString inactiveFunctionMessage() { return QStringLiteral("В данной версии функция неактивна"); }
inline QString noTemplateFolderMessage() { return QStringLiteral("Пожалуйста выберите папку для хранения шаблонов"); }
inline QString noDocumentFolderMessage() { return QStringLiteral("Пожалуйста выберите папку для сохранения документов"); }

} // namespace vormid::generation
