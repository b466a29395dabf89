#pragma once

// The messages of the catalogue's rules: the windows show them in a message box, vormid-cli
// prints them. Operations that refuse something throw std::runtime_error with one of them.

#include <QString>

#include <stdexcept>

namespace vormid::templates {

// How the operations of this layer refuse: std::runtime_error whose text is the message.
[[noreturn]] inline void refuse(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// A name that cannot be a file name (isValidFileName).
inline QString invalidNameMessage()
{
    return QStringLiteral(
        "Недопустимое название: оно пустое, слишком длинное или содержит символы / \\ : * ? \" < > |");
}

// A name that another template has already, as the store compares names.
inline QString duplicateNameMessage()
{
    return QStringLiteral("Шаблон с таким названием уже существует");
}

// A file of no template lies where a new template's document would go.
inline QString occupiedFileMessage(const QString& documentPath)
{
    return QStringLiteral("В папке шаблонов уже есть файл «%1». Выберите другое название шаблона или уберите "
                          "этот файл из папки.")
        .arg(documentPath);
}

// No template of the name given is in the catalogue.
inline QString templateNotFoundMessage(const QString& name)
{
    return QStringLiteral("Шаблон «%1» не найден").arg(name);
}

// A file lies where a renamed template's document would go.
inline QString renameOccupiedMessage(const QString& documentPath)
{
    return QStringLiteral("Не удалось переименовать шаблон: файл «%1» уже существует").arg(documentPath);
}

// The template being edited or deleted is no longer in the catalogue.
inline QString templateGoneMessage()
{
    return QStringLiteral("Шаблон не найден: возможно, его уже удалили");
}

inline QString noTemplateFolderMessage()
{
    return QStringLiteral("Пожалуйста выберите папку для хранения шаблонов");
}

inline QString noDocumentFolderMessage()
{
    return QStringLiteral("Пожалуйста выберите папку для сохранения документов");
}

// What to install when LibreOffice is missing.
inline QString installLibreOfficeAdvice()
{
    return QStringLiteral("Установите пакет libreoffice-writer (или libreoffice-writer-nogui): sudo apt install "
                          "libreoffice-writer");
}

// PDF output and printing need LibreOffice, and it is not installed.
inline QString noLibreOfficeMessage()
{
    return QStringLiteral("Для PDF и печати нужен LibreOffice, но он не установлен. ") + installLibreOfficeAdvice();
}

// A document of another word processor is to become a .docx, and LibreOffice is not installed.
inline QString noLibreOfficeForDocxMessage(const QString& document)
{
    return QStringLiteral("Чтобы преобразовать документ «%1» в формат Word (.docx), нужен LibreOffice, но он не "
                          "установлен. ")
               .arg(document)
        + installLibreOfficeAdvice();
}

} // namespace vormid::templates
