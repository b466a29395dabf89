// "Создать" of the registration window: the checks, then the template's rows and its
// document copy, together or not at all.

#include "TForm2.h"

#include "app/Controls.h"
#include "app/NameRules.h"
#include "app/TForm1.h"
#include "app/Ui.h"
#include "generation/engine/WordApplication.h"
#include "store/TemplateStore.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace vormid {

namespace {

constexpr int kFieldEditTag = 300;
constexpr int kCategoryNameTag = 400;

std::filesystem::path localPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

void TForm2::Bt_createsClick()
{
    if (Ed_naz->text().isEmpty() || M_opis->toPlainText().isEmpty()) {
        ui::showMessage(QStringLiteral("Введите основную информацию о шаблоне"));
        return;
    }
    if (!m_cat_c) {
        ui::showMessage(QStringLiteral("Вы не создали категорию или не дозаполнили существующую"));
        return;
    }
    if (!m_way_c) {
        ui::showMessage(QStringLiteral("Подгрузите нужный шаблон документа"));
        return;
    }

    // The name becomes the document's file name, and it is the key by which a template is
    // found: both are checked before anything is stored.
    const QString name = Ed_naz->text();
    if (!app::isValidFileName(name)) {
        ui::showMessage(app::invalidNameMessage());
        return;
    }
    if (m_form1.store().template_exists(name)) {
        ui::showMessage(app::duplicateNameMessage());
        return;
    }
    const QString folder = m_form1.templateFolder();
    if (folder.isEmpty()) {
        ui::showMessage(QStringLiteral("Пожалуйста выберите папку для хранения шаблонов"));
        return;
    }
    // A file of that name that belongs to no template is the user's: never overwritten.
    const QString documentPath = app::joinPath({folder, name + QStringLiteral(".docx")});
    const QFileInfo existing(documentPath);
    if (existing.exists() || existing.isSymLink()) {
        ui::showMessage(QStringLiteral("В папке шаблонов уже есть файл «%1». Выберите другое название "
                                       "шаблона или уберите этот файл из папки.")
                            .arg(documentPath));
        return;
    }

    storeTemplate(documentPath);
    Bt_exitClick();
}

void TForm2::storeTemplate(const QString& documentPath)
{
    store::TemplateStore& store = m_form1.store();
    // Rolls back every row unless committed below.
    store::TemplateStore::Transaction transaction(store);

    const qint64 templateKey = store.add_template(Ed_naz->text(), M_opis->toPlainText());
    // Blocks from top to bottom, fields in the order they were added: the order that later
    // numbers the anchors of the document.
    const QObjectList blocks = P_cat->children();
    for (QObject* child : blocks) {
        auto* block = qobject_cast<ui::Panel*>(child);
        if (!block)
            continue;
        std::optional<qint64> categoryKey;
        for (QObject* control : block->children()) {
            if (auto* label = qobject_cast<QLabel*>(control); label && ui::tagOf(label) == kCategoryNameTag)
                categoryKey = store.add_category(templateKey, label->text());
        }
        for (QObject* control : block->children()) {
            if (auto* edit = qobject_cast<QLineEdit*>(control); edit && ui::tagOf(edit) == kFieldEditTag) {
                if (!categoryKey)
                    throw std::logic_error("Поле категории без названия категории");
                store.add_field(*categoryKey, edit->text());
            }
        }
    }

    engine::WordApplication word;
    word.open(localPath(Ed_way->text()));
    const std::filesystem::path copy = localPath(documentPath);
    try {
        word.saveAs(copy);
        word.quit();
        transaction.commit();
    } catch (const std::exception& error) {
        // Nothing stays of a failed save: the rows roll back, and the copy goes. The file
        // was checked to be absent before, so whatever lies there now is ours.
        std::error_code removal;
        if (std::filesystem::exists(std::filesystem::symlink_status(copy, removal)))
            std::filesystem::remove(copy, removal);
        else
            removal.clear();
        if (removal)
            throw std::runtime_error(std::string(error.what()) + "\nНе удалось удалить копию документа «"
                                     + documentPath.toStdString() + "»: " + removal.message());
        throw;
    }
}

} // namespace vormid
