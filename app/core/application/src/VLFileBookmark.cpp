#include "VLFileBookmark.h"

#include "VLFileBookmarkStore.h"

class VLFileBookmarkPrivate
{
public:
    QString path;
    bool acquired = false;
};

VLFileBookmark::VLFileBookmark() : d(new VLFileBookmarkPrivate) {}

VLFileBookmark::VLFileBookmark(const QString& path) : VLFileBookmark()
{
    Acquire(path);
}

VLFileBookmark::VLFileBookmark(const VLFileBookmark& other) : VLFileBookmark()
{
    Acquire(other.d->path);
}

VLFileBookmark& VLFileBookmark::operator=(const VLFileBookmark& other)
{
    if (this != &other)
        Acquire(other.d->path);
    return *this;
}

VLFileBookmark::~VLFileBookmark()
{
    Release();
    delete d;
}

void VLFileBookmark::Acquire(const QString& path)
{
    if (d->acquired) {
        if (path == d->path)
            return;
        VLFileBookmarkStore::Instance()->Release(d->path);
        d->acquired = false;
    }
    if (!path.isEmpty()) {
        VLFileBookmarkStore::Instance()->Acquire(path);
        d->acquired = true;
    }
    d->path = path;
}

void VLFileBookmark::Release()
{
    if (!d->acquired)
        return;
    VLFileBookmarkStore::Instance()->Release(d->path);
    d->acquired = false;
}

void VLFileBookmark::AddBookmark(const QString& path)
{
    VLFileBookmarkStore::Instance()->Add(path);
}
