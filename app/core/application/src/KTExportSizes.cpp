/*
 * Keeps one process-wide list of qint64 values behind static calls, each forwarded to the private
 * object of the instance. Calls made before InitInstance or after ReleaseInstance change nothing
 * and yield -1, an empty list or null.
 */
#include "KTExportSizes.h"

#include "KTExportSizes_p.h"


namespace {
KTExportSizes* g_sizes = nullptr;
} // namespace

KTExportSizes::KTExportSizes() : d(new KTExportSizesPrivate(this)) {}

KTExportSizes::~KTExportSizes()
{
    delete d;
}

KTExportSizes* KTExportSizes::GetInstance()
{
    return g_sizes;
}

void KTExportSizes::InitInstance()
{
    if (!g_sizes)
        g_sizes = new KTExportSizes;
}

void KTExportSizes::Load(const QString& path)
{
    // Does not create the instance itself: a path passed before InitInstance is ignored, not
    // remembered.
    if (g_sizes)
        g_sizes->d->Load(path);
}

void KTExportSizes::ReleaseInstance()
{
    delete g_sizes;
    g_sizes = nullptr;
}

int KTExportSizes::GetSize()
{
    return g_sizes ? g_sizes->d->list.size() : -1;
}

QList<qint64> KTExportSizes::GetList()
{
    // Returned by value, so a caller's list stays as it was when entries are added or removed
    // later.
    return g_sizes ? g_sizes->d->list : QList<qint64>();
}

qint64 KTExportSizes::Get(int index)
{
    if (!g_sizes)
        return -1;
    return g_sizes->d->At(index);
}

int KTExportSizes::Add(qint64 value)
{
    // Takes no index, unlike the overload below, where the caller names the position.
    return g_sizes ? g_sizes->d->AddSorted(value) : -1;
}

void KTExportSizes::Add(int index, qint64 value)
{
    if (g_sizes)
        g_sizes->d->AddAt(index, value);
}

void KTExportSizes::Set(int index, qint64 value)
{
    if (g_sizes)
        g_sizes->d->Replace(index, value);
}

void KTExportSizes::Remove(int index)
{
    if (g_sizes)
        g_sizes->d->RemoveAt(index);
}
