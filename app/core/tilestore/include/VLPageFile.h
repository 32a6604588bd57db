#pragma once

// One page file: a file of the private page folder mapped whole into memory.
// Its name is removed from the folder as soon as the file is mapped, so the
// file lives only as long as the open file and the view: destroying the
// object, or the end of the process however it ends, frees it. Until then
// it holds an advisory lock on the file, which tells the cleanup of other
// processes that a file still named in the folder is in use.

#include <QString>

#include <QtGlobal>

class VLPageFile
{
public:
    // Creates, reserves and maps a new page file of `size` bytes in `folder`
    // (a folder made by PageFolder). Throws KTTMSwapError with the message
    // of the failed step; nothing of the file survives a failure.
    VLPageFile(const QString& folder, qint64 size);
    ~VLPageFile();

    VLPageFile(const VLPageFile&) = delete;
    VLPageFile& operator=(const VLPageFile&) = delete;

    // The name the file was made under; no longer in the folder once the
    // file is mapped (for messages and logs).
    QString GetPath() const { return m_path; }
    char* GetView() const { return m_view; }
    qint64 GetSize() const { return m_size; }

    // The user's private page folder inside `temporaryFolder`, created with
    // mode 0700 when missing. When that name is taken by something not ours
    // (a link, not a folder, another user's folder) it is a private folder
    // in the user's cache folder, and the log says why. Throws KTTMSwapError
    // when neither can be made private.
    static QString PageFolder(const QString& temporaryFolder);

    // The page folder PageFolder gives when it exists and is safe to use,
    // else an empty string; creates nothing.
    static QString ExistingPageFolder(const QString& temporaryFolder);

    // Deletes the files "velmora*.page" of `folder` that no live page file
    // holds (those whose advisory lock can be taken). Returns how many went.
    static int RemoveStalePageFiles(const QString& folder);

    // For tests: called with the path of each new file after it is created
    // and before it is locked (the moment another process's cleanup may
    // take it); null removes the hook.
    using CreatedHook = void (*)(const QString& path);
    static void SetCreatedHook(CreatedHook hook);

private:
    QString m_path;
    int m_file = -1;
    char* m_view = nullptr;
    qint64 m_size = 0;
};
