/*
 * Static calls forward to one process-wide object whose private part holds a list of QSize values.
 * InitInstance has to come before Load and the edits, because without an instance they are
 * silently dropped, while queries answer with a fallback value.
 */
#include "KTExportResolutions.h"

#include "KTExportResolutions_p.h"


namespace {
KTExportResolutions* g_resolutions = nullptr;
} // namespace

KTExportResolutions::KTExportResolutions() : d(new KTExportResolutionsPrivate(this)) {}

KTExportResolutions::~KTExportResolutions()
{
    delete d;
}

KTExportResolutions* KTExportResolutions::GetInstance()
{
    return g_resolutions;
}

void KTExportResolutions::InitInstance()
{
    // A repeated call keeps the existing instance together with its list.
    if (!g_resolutions)
        g_resolutions = new KTExportResolutions;
}

void KTExportResolutions::Load(const QString& path)
{
    if (g_resolutions)
        g_resolutions->d->Load(path);
}

void KTExportResolutions::ReleaseInstance()
{
    delete g_resolutions;
    // Back to null, so later calls take their no-instance branch and InitInstance can build a
    // fresh object.
    g_resolutions = nullptr;
}

int KTExportResolutions::GetSize()
{
    // An empty list gives 0, so -1 can only mean that there is no instance.
    return g_resolutions ? g_resolutions->d->list.size() : -1;
}

QList<QSize> KTExportResolutions::GetList()
{
    return g_resolutions ? g_resolutions->d->list : QList<QSize>();
}

QSize KTExportResolutions::Get(int index)
{
    if (!g_resolutions)
        return QSize(-1, -1);
    return g_resolutions->d->At(index);
}

int KTExportResolutions::Add(const QSize& value)
{
    return g_resolutions ? g_resolutions->d->AddSorted(value) : -1;
}

void KTExportResolutions::Add(int index, const QSize& value)
{
    if (g_resolutions)
        g_resolutions->d->AddAt(index, value);
}

void KTExportResolutions::Set(int index, const QSize& value)
{
    if (g_resolutions)
        g_resolutions->d->Replace(index, value);
}

void KTExportResolutions::Remove(int index)
{
    if (g_resolutions)
        g_resolutions->d->RemoveAt(index);
}
