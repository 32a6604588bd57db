#include "VLBrushFactoryImpl.h"

#include "VLBrushImpl.h"
#include "VLDiagnostics.h"
#include "VLRoundTip.h"
#include "VLSampledTip.h"
#include "VLSoftRoundTip.h"
#include "VLUID.h"

#include <QMutexLocker>

#include <vector>

VLBrushFactoryImpl::VLBrushFactoryImpl() = default;

VLBrushFactoryImpl::~VLBrushFactoryImpl()
{
    std::vector<const IBrush*> left;
    {
        QMutexLocker lock(&m_mutex);
        left.assign(m_live.begin(), m_live.end());
        m_live.clear();
    }
    if (!left.empty())
        VL_LOG(QStringLiteral("%1 brushes were not released before the brush factory went").arg(left.size()));
    for (const IBrush* brush : left)
        delete brush;
}

IBrush* VLBrushFactoryImpl::Adopt(VLBrushImpl* brush)
{
    IBrush* made = brush;
    QMutexLocker lock(&m_mutex);
    m_live.insert(made);
    return made;
}

IBrush* VLBrushFactoryImpl::Copy(const IBrush* brush)
{
    const auto* engine = dynamic_cast<const VLBrushImpl*>(brush);
    if (!engine)
        return nullptr;
    return Adopt(new VLBrushImpl(*engine));
}

IBrush* VLBrushFactoryImpl::CloneBrush(const IBrush* brush)
{
    return Copy(brush);
}

IBrush* VLBrushFactoryImpl::CreateCopy(const IBrush* brush)
{
    return Copy(brush);
}

bool VLBrushFactoryImpl::ReleaseBrush(IBrush* brush)
{
    if (!brush)
        return false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_live.erase(brush) == 0)
            return false;
    }
    delete brush;
    return true;
}

IBrush* VLBrushFactoryImpl::CreateBrush(const QString& typeId)
{
    if (typeId == VLUID::BRUSH_ROUND)
        return Adopt(new VLBrushImpl(VLRoundTip::Shared()));
    if (typeId == VLUID::BRUSH_SOFTROUND)
        return Adopt(new VLBrushImpl(VLSoftRoundTip::Shared()));
    return nullptr;
}

IBrush* VLBrushFactoryImpl::CreateBrushFromImage(const QImage& image, const QString& name)
{
    VLBrushTipPointer tip = VLSampledTip::FromImage(image);
    if (!tip)
        return nullptr;
    auto* brush = new VLBrushImpl(std::move(tip));
    brush->SetName(name);
    return Adopt(brush);
}

bool VLBrushFactoryImpl::IsLive(const IBrush* brush) const
{
    QMutexLocker lock(&m_mutex);
    return m_live.count(brush) != 0;
}

int VLBrushFactoryImpl::LiveCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_live.size());
}
