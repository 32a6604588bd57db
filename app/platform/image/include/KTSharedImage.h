#pragma once

// An image with the reader/writer lock that guards it, handed by pointer
// (never owned by the receiver) to those who read it from other threads:
// histograms, previews, adjustment sessions. Readers copy the image under
// the read lock (a copy shares the pixels, so it is cheap); whoever replaces
// the image holds the write lock.
//
// Usually the shared image keeps the image and the lock itself. An owner
// whose image already lives elsewhere under a lock of its own (a layer, a
// document's composite) makes a view of both instead, so that a reader
// locks what the owner's writers lock and no second copy is kept. Copies of
// either kind own their image: a copy of a view keeps the pixels, not the
// binding.

#include "VLImage.h"

#include <QImage>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace KTSharedImageDetail {

template <class P, int TW, int TH>
VLImage<P, TW, TH> DeepCopy(const VLImage<P, TW, TH>& image, bool tiled)
{
    return image.Clone(tiled);
}

inline QImage DeepCopy(const QImage& image, bool)
{
    return image.copy();
}

} // namespace KTSharedImageDetail

template <class T>
class KTSharedImage
{
public:
    KTSharedImage() = default;
    explicit KTSharedImage(const T& image) : m_own(image) {}
    // A view of `image`, guarded by `lock`; both stay owned by the caller,
    // which keeps them alive while the view is handed out.
    KTSharedImage(T* image, QReadWriteLock* lock) : m_image(image), m_lock(lock) {}
    KTSharedImage(const KTSharedImage& other) : m_own(other.Copy()) {}
    KTSharedImage& operator=(const KTSharedImage& other)
    {
        if (this != &other)
            SetImage(other.Copy());
        return *this;
    }

    // Whether the image and lock belong to someone else.
    bool IsView() const { return m_image != &m_own; }

    // The lock that guards the image.
    QReadWriteLock* GetLock() const { return m_lock; }

    // Direct access, for holders of the lock.
    T& GetImage() { return *m_image; }
    const T& GetImage() const { return *m_image; }

    // A copy taken under the read lock (pixels shared).
    T Copy() const
    {
        QReadLocker lock(m_lock);
        return *m_image;
    }
    // Replaces the image under the write lock.
    void SetImage(const T& image)
    {
        QWriteLocker lock(m_lock);
        *m_image = image;
    }
    // A detached deep copy with the same size, pixels, profile, resolution
    // and EXIF list, taken under the read lock; for tiled image types the
    // copy is tiled when `tiled` is set or the image is tiled, else flat.
    T Clone(bool tiled) const
    {
        QReadLocker lock(m_lock);
        return KTSharedImageDetail::DeepCopy(*m_image, tiled);
    }

private:
    T m_own;
    mutable QReadWriteLock m_ownLock;
    T* m_image = &m_own;
    QReadWriteLock* m_lock = &m_ownLock;
};
