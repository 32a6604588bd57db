#include "KTExportResolutions.h"

#include "KTExportResolutions_p.h"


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
    return g_instance ? g_instance->d->AddSorted(value) : -1;
}

void KTExportResolutions::Add(int index, const QSize& value)
{
    if (g_instance)
        g_instance->d->AddAt(index, value);
}

void KTExportResolutions::Set(int index, const QSize& value)
{
    if (g_instance)
        g_instance->d->Replace(index, value);
}

void KTExportResolutions::Remove(int index)
{
    if (g_instance)
        g_instance->d->RemoveAt(index);
}
