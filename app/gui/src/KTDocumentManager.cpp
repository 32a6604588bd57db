#include "KTDocumentManager.h"

#include <VLCommonInfo.h>
#include <VLDiagnostics.h>

#include <atomic>

KTDocumentManager* KTDocumentManager::m_pInstance = nullptr;
MdiArea* KTDocumentManager::m_pAreaInstance = nullptr;

namespace {

VLMemInfo SystemMemoryInfo()
{
    return VLCommonInfo::getMemoryInfo();
}

std::atomic<KTDocumentManager::MemoryInfoProvider> g_memoryInfo{&SystemMemoryInfo};

} // namespace

KTDocumentManager::KTDocumentManager(MdiArea* area, QObject* parent) : QObject(parent)
{
    if (m_pInstance) {
        VL_LOG(QStringLiteral("ERROR: more than 1 document manager detected."));
        return;
    }
    m_pInstance = this;
    m_pAreaInstance = area;
}

KTDocumentManager::~KTDocumentManager()
{
    VL_LOG(QStringLiteral("Destroy"));
    if (m_pInstance == this) {
        m_pInstance = nullptr;
        m_pAreaInstance = nullptr;
    }
    VL_LOG(QStringLiteral("Destroyed"));
}

KTDocumentManager* KTDocumentManager::Instance()
{
    return m_pInstance;
}

MdiArea* KTDocumentManager::GetDocumentArea()
{
    return m_pAreaInstance;
}

void KTDocumentManager::SetMemoryInfoProvider(MemoryInfoProvider provider)
{
    g_memoryInfo.store(provider ? provider : &SystemMemoryInfo);
}

bool KTDocumentManager::CheckAvailableMemory(quint64 bytes) const
{
    const VLMemInfo info = g_memoryInfo.load()();
    VL_LOG(QStringLiteral("requested size %0 total %1 free %2 percentage %3")
               .arg(bytes >> 20)
               .arg(info.totalPhysical >> 20)
               .arg(info.availablePhysical >> 20)
               .arg(info.memoryLoad));
    if (!info.valid) {
        VL_LOG(QStringLiteral("Unable to check memory size."));
        return true;
    }
    const QString refused = QStringLiteral("Not enough memory to allocate image data.");
    if (bytes > info.totalPhysical || info.memoryLoad >= 85) {
        VL_LOG(refused);
        return false;
    }
    // bytes <= total here, so a total of 0 only meets a request of 0.
    const int share = info.totalPhysical ? int(float(bytes) / float(info.totalPhysical) * 100.0f) : 0;
    if (share <= 85 - int(info.memoryLoad))
        return true;
    VL_LOG(refused);
    return false;
}
