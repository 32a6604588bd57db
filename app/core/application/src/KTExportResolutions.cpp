#include "KTExportResolutions.h"

#include "KTExportResolutions_p.h"

#include <QtGlobal>

namespace {
KTExportResolutions* g_instance = nullptr;
} // namespace

KTExportResolutions::KTExportResolutions() : d(new KTExportResolutionsPrivate(this)) {}

KTExportResolutions::~KTExportResolutions()
{
    delete d;
}

KTExportResolutions* KTExportResolutions::GetInstance()
{
    return g_instance;
}

void KTExportResolutions::InitInstance()
{
    if (!g_instance)
        g_instance = new KTExportResolutions;
}

void KTExportResolutions::Load(const QString& path)
{
    if (g_instance)
        g_instance->d->Load(path);
}

void KTExportResolutions::ReleaseInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

int KTExportResolutions::GetSize()
{
    return g_instance ? g_instance->d->list.size() : -1;
}

QList<QSize> KTExportResolutions::GetList()
{
    return g_instance ? g_instance->d->list : QList<QSize>();
}

QSize KTExportResolutions::Get(int index)
{
    if (!g_instance)
        return QSize(-1, -1);
    return g_instance->d->At(index);
}

int KTExportResolutions::Add(const QSize& value)
{
    if (!g_instance)
        return -1;
    KTExportResolutionsPrivate* d = g_instance->d;
    const int index = d->SortedIndex(value);
    d->list.insert(index, value);
    emit g_instance->Inserted(index);
    d->Save();
    return index;
}

void KTExportResolutions::Add(int index, const QSize& value)
{
    if (!g_instance)
        return;
    KTExportResolutionsPrivate* d = g_instance->d;
    index = qBound(0, index, d->list.size());
    d->list.insert(index, value);
    emit g_instance->Inserted(index);
    d->Save();
}

void KTExportResolutions::Set(int index, const QSize& value)
{
    if (!g_instance)
        return;
    KTExportResolutionsPrivate* d = g_instance->d;
    if (index < 0 || index >= d->list.size() || KTExportResolutionTraits::Same(d->list.at(index), value))
        return;
    d->list[index] = value;
    emit g_instance->Changhed(index);
    d->Save();
}

void KTExportResolutions::Remove(int index)
{
    if (!g_instance)
        return;
    KTExportResolutionsPrivate* d = g_instance->d;
    if (index < 0 || index >= d->list.size())
        return;
    d->list.removeAt(index);
    emit g_instance->Removed(index);
    d->Save();
}
