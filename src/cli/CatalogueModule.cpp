/*
 * Puts off loading the catalogue module until a command needs it. Making a Run only stores the
 * command's name; the first call opens the library and finds its entry function. Later calls share
 * that pointer, and each returns the entry's exit code.
 */
#include "cli/CatalogueModule.h"

#include "base/QtReason.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <stdexcept>

namespace vormid::cli {

namespace {

// Never returns, so loadedEntry needs no branch after a failure. The loader's text is copied at
// once, since a later dl call may overwrite it.
[[noreturn]] void cannotLoad(const QString& path, const char* reason)
{
    throw std::runtime_error(base::withDetail(QStringLiteral("не удалось загрузить модуль команд каталога «%1»: "
                                                             "программа установлена не полностью")
                                                  .arg(QDir::toNativeSeparators(path)),
                                              QString::fromLocal8Bit(reason))
                                 .toStdString());
}

// Loaded once and kept until the program ends.
CatalogueModuleEntry loadedEntry()
{
    const QString path = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                                             .filePath(QStringLiteral(VORMID_CLI_CATALOGUE_MODULE)));
    // RTLD_NOW resolves the module's functions here, so a missing one fails with a reason instead
    // of in the middle of a command.
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        cannotLoad(path, dlerror());
    void* entry = dlsym(module, kCatalogueModuleEntry);
    if (entry == nullptr)
        cannotLoad(path, dlerror());
    return reinterpret_cast<CatalogueModuleEntry>(entry);
}

} // namespace

Run catalogueRunFromModule(const QString& name)
{
    return [name](const Invocation& invocation, QTextStream& out, QTextStream& err) {
        // If loading throws, the static stays unset and the next call tries again.
        static const CatalogueModuleEntry entry = loadedEntry();
        return entry(name, invocation, out, err);
    };
}

} // namespace vormid::cli
