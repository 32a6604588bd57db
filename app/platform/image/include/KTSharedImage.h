#pragma once

// An image with a reader/writer lock of its own, handed by pointer (not
// owned) to those who read it from other threads: histograms, previews,
// adjustment sessions. Readers copy the image under the read lock (a copy
// shares the pixels, so it is cheap); whoever replaces the image holds the
// write lock.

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
    explicit KTSharedImage(const T& image) : m_image(image) {}
    KTSharedImage(const KTSharedImage& other) : m_image(other.Copy()) {}
    KTSharedImage& operator=(const KTSharedImage& other)
    {
        if (this != &other)
            SetImage(other.Copy());
        return *this;
    }

    // The lock that guards the image.
    QReadWriteLock* GetLock() const { return &m_lock; }

    // Direct access, for holders of the lock.
    T& GetImage() { return m_image; }
    const T& GetImage() const { return m_image; }

    // A copy taken under the read lock (pixels shared).
    T Copy() const
    {
        QReadLocker lock(&m_lock);
        return m_image;
    }
    // Replaces the image under the write lock.
    void SetImage(const T& image)
    {
        QWriteLocker lock(&m_lock);
        m_image = image;
    }
    // A detached deep copy with the same size, pixels, profile, resolution
    // and EXIF list, taken under the read lock; for tiled image types the
    // copy is tiled when `tiled` is set or the image is tiled, else flat.
    T Clone(bool tiled) const
    {
        QReadLocker lock(&m_lock);
        return KTSharedImageDetail::DeepCopy(m_image, tiled);
    }

private:
    T m_image;
    mutable QReadWriteLock m_lock;
};
