#include "base/LaterLibrary.h"

#include "base/Reason.h"

#include <dlfcn.h>

namespace vormid::base {

void* LaterLibrary::function(const char* name) const
{
    std::call_once(m_loading, [this] {
        m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* reason = ::dlerror();
            m_failure = reason ? reason : "";
        }
    });
    if (!m_handle)
        m_fail(withDetail(std::string("Для ") + m_purpose + " нужна библиотека " + m_soname
                              + ", а она не загружается. Установите пакет " + m_package + ".",
                          m_failure));
    void* found = ::dlsym(m_handle, name);
    if (!found)
        m_fail(std::string("Библиотека ") + m_soname + " слишком старая: в ней нет функции " + name + ". Обновите пакет "
               + m_package + ".");
    return found;
}

} // namespace vormid::base
