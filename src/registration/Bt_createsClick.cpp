// "Создать" of the registration window: the checks, then the template's rows and its
// document copy, together or not at all.

#include "TForm2.h"

#include "app/Controls.h"
#include "app/NameRules.h"
#include "app/TForm1.h"
#include "app/Ui.h"
#include "docx/WordApplication.h"
#include "store/TemplateStore.h"
#include "templates/TemplateAddition.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <optional>
#include <stdexcept>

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
    // found: it is checked before anything is stored, and taken names and files in the way
    // are refused when the addition begins.
    const QString name = Ed_naz->text();
    if (!app::isValidFileName(name)) {
        ui::showMessage(app::invalidNameMessage());
        return;
    }
    const QString folder = m_form1.templateFolder();
    if (folder.isEmpty()) {
        ui::showMessage(QStringLiteral("Пожалуйста выберите папку для хранения шаблонов"));
        return;
    }

    storeTemplate(app::joinPath({folder, name + QStringLiteral(".docx")}));
    Bt_exitClick();
}

void TForm2::storeTemplate(const QString& documentPath)
{
    store::TemplateStore& store = m_form1.store();
    // Rows and document together or not at all, a crash included; a refusal (a taken name,
    // somebody's file in the way) throws its message before anything is stored.
    templates::TemplateAddition adding(store);
    adding.reserve(Ed_naz->text(), documentPath);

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

    adding.place(documentPath, [this](const QString& path) {
        engine::WordApplication word;
        word.open(localPath(Ed_way->text()));
        word.saveAs(localPath(path));
        word.quit();
    });
    adding.commit();
}

} // namespace vormid
