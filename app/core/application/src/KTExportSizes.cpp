#include "KTExportSizes.h"

#include "KTExportSizes_p.h"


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
    return g_instance ? g_instance->d->AddSorted(value) : -1;
}

void KTExportSizes::Add(int index, qint64 value)
{
    if (g_instance)
        g_instance->d->AddAt(index, value);
}

void KTExportSizes::Set(int index, qint64 value)
{
    if (g_instance)
        g_instance->d->Replace(index, value);
}

void KTExportSizes::Remove(int index)
{
    if (g_instance)
        g_instance->d->RemoveAt(index);
}
