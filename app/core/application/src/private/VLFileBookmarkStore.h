#pragma once

// The process-wide store of platform bookmarks behind VLFileBookmark. On this
// platform its three operations have nothing to record; the store can be
// replaced to observe the calls.

#include <QString>

class VLFileBookmarkStore
{
public:
    virtual ~VLFileBookmarkStore();

    virtual void Acquire(const QString& path);
    virtual void Release(const QString& path);
    virtual void Add(const QString& path);

    // The store in use; never null.
    static VLFileBookmarkStore* Instance();
    // Replaces the store (null restores the built-in one); not owned.
    static void Install(VLFileBookmarkStore* store);
};
