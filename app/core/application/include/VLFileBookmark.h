#pragma once

// Holds the platform bookmark of a file or folder the user chose, for as long
// as the value holds the path. Each value holds its own bookmark: copies and
// assignments acquire one for the target. On this platform a bookmark keeps
// no access right of its own, so the value only remembers its path.

#include <QString>

class VLFileBookmarkPrivate;

class VLFileBookmark
{
public:
    VLFileBookmark();
    VLFileBookmark(const QString& path);
    VLFileBookmark(const VLFileBookmark& other);
    VLFileBookmark& operator=(const VLFileBookmark& other);
    ~VLFileBookmark();

    // Switches to the path: the bookmark of the held path is released, one
    // for the new path acquired (none for an empty path).
    void Acquire(const QString& path);
    // Releases the bookmark and keeps the path.
    void Release();

    // Records a persistent bookmark for a path the user has just chosen.
    static void AddBookmark(const QString& path);

private:
    VLFileBookmarkPrivate* d;
};
