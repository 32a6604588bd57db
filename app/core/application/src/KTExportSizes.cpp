#include "KTExportSizes.h"

#include "KTExportSizes_p.h"

#include <QtGlobal>

namespace {
KTExportSizes* g_instance = nullptr;
} // namespace

KTExportSizes::KTExportSizes() : d(new KTExportSizesPrivate(this)) {}

KTExportSizes::~KTExportSizes()
{
    delete d;
}

KTExportSizes* KTExportSizes::GetInstance()
{
    return g_instance;
}

void KTExportSizes::InitInstance()
{
    if (!g_instance)
        g_instance = new KTExportSizes;
}

void KTExportSizes::Load(const QString& path)
{
    if (g_instance)
        g_instance->d->Load(path);
}

void KTExportSizes::ReleaseInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

int KTExportSizes::GetSize()
{
    return g_instance ? g_instance->d->list.size() : -1;
}

QList<qint64> KTExportSizes::GetList()
{
    return g_instance ? g_instance->d->list : QList<qint64>();
}

qint64 KTExportSizes::Get(int index)
{
    if (!g_instance)
        return -1;
    return g_instance->d->At(index);
}

int KTExportSizes::Add(qint64 value)
{
    if (!g_instance)
        return -1;
    KTExportSizesPrivate* d = g_instance->d;
    const int index = d->SortedIndex(value);
    d->list.insert(index, value);
    emit g_instance->Inserted(index);
    d->Save();
    return index;
}

void KTExportSizes::Add(int index, qint64 value)
{
    if (!g_instance)
        return;
    KTExportSizesPrivate* d = g_instance->d;
    index = qBound(0, index, d->list.size());
    d->list.insert(index, value);
    emit g_instance->Inserted(index);
    d->Save();
}

void KTExportSizes::Set(int index, qint64 value)
{
    if (!g_instance)
        return;
    KTExportSizesPrivate* d = g_instance->d;
    if (index < 0 || index >= d->list.size() || KTExportSizeTraits::Same(d->list.at(index), value))
        return;
    d->list[index] = value;
    emit g_instance->Changhed(index);
    d->Save();
}

void KTExportSizes::Remove(int index)
{
    if (!g_instance)
        return;
    KTExportSizesPrivate* d = g_instance->d;
    if (index < 0 || index >= d->list.size())
        return;
    d->list.removeAt(index);
    emit g_instance->Removed(index);
    d->Save();
}
