#include "AVX2LIB.h"

#include "VLCommonInfo.h"
#include "VLDiagnostics.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

void* AVX2LIB::m_pAdjModule = nullptr;

QString AVX2LIB::LibraryPath()
{
    // The folder of this very library: the program's own library folder,
    // wherever the program was installed. Never a bare name, so no search
    // path can bring in another file.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&AVX2LIB::LibraryPath), &info) == 0 || !info.dli_fname)
        return QString();
    const QString folder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return folder + QStringLiteral("/libavx2.so");
}

void* AVX2LIB::Instance()
{
    if (m_pAdjModule)
        return m_pAdjModule;
    if (VLCommonInfo::isBatchApplication() || !VLCommonInfo::isAVX2())
        return nullptr;
    const QString path = LibraryPath();
    if (!path.isEmpty() && QFileInfo(path).isAbsolute())
        m_pAdjModule = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    VL_INFO(m_pAdjModule ? QStringLiteral("AVX2 library is loaded") : QStringLiteral("AVX2 library cannot be loaded"));
    return m_pAdjModule;
}

void AVX2LIB::FreeInstance()
{
    if (m_pAdjModule) {
        dlclose(m_pAdjModule);
        m_pAdjModule = nullptr;
    }
}

QFunctionPointer AVX2LIB::Resolve(void* module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return reinterpret_cast<QFunctionPointer>(dlsym(module, name));
}
