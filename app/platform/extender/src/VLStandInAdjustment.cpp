#include "VLStandInAdjustment.h"

#include <QHash>
#include <QMutexLocker>

namespace {

QMutex g_registryMutex;

// Deliberately never freed: a document closed during the program's exit may
// still release its sessions after static objects are gone.
QHash<QString, VLStandInAdjustment*>& Registry()
{
    static auto* registry = new QHash<QString, VLStandInAdjustment*>;
    return *registry;
}

} // namespace

VLStandInAdjustment::VLStandInAdjustment(const QString& id) : m_id(id) {}

VLAdjustment* VLStandInAdjustment::For(const QString& id)
{
    QMutexLocker locker(&g_registryMutex);
    VLStandInAdjustment*& object = Registry()[id];
    if (!object)
        object = new VLStandInAdjustment(id);
    return object;
}

QString VLStandInAdjustment::GetPluginName() const
{
    return m_id;
}

QString VLStandInAdjustment::GetPluginID() const
{
    return m_id;
}

QString VLStandInAdjustment::GetName() const
{
    return m_id;
}

QString VLStandInAdjustment::GetID() const
{
    return m_id;
}

int VLStandInAdjustment::GetFlags() const
{
    return MayBeLayer;
}

QString VLStandInAdjustment::CreateSession()
{
    QMutexLocker locker(&m_mutex);
    const QString session = QString::number(++m_next);
    m_sessions.insert(session, QByteArray());
    return session;
}

bool VLStandInAdjustment::ReleaseSession(const QString& session)
{
    QMutexLocker locker(&m_mutex);
    return m_sessions.remove(session) > 0;
}

QByteArray VLStandInAdjustment::GetSessionBlob(const QString& session) const
{
    QMutexLocker locker(&m_mutex);
    return m_sessions.value(session);
}

bool VLStandInAdjustment::SetSessionBlob(const QString& session, const QByteArray& blob)
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_sessions.find(session);
    if (found == m_sessions.end())
        return false;
    *found = blob;
    return true;
}

bool VLStandInAdjustment::Process(const QString&, RGBAImage* image, const QRect&, const QSize&)
{
    // A copy without tiles reads as transparent everywhere; the composition
    // skips it row by row, so the layer costs nothing and changes nothing.
    if (image)
        *image = RGBAImage(image->Width(), image->Height());
    return true;
}
