#pragma once

// The image an adjustment session works on: a handle to an image that
// stays owned by whoever attached it (an adjustment layer, the style
// model), or, for a clone, to a detached copy the handle owns. Over QImage,
// the RGBA image and the CMYKA image.

#include <VLImage.h>

#include <QImage>

#include <memory>

template <class T>
class KTSharedImage
{
public:
    KTSharedImage() = default;
    // A handle to the caller's image; the caller keeps it alive while the
    // handle is attached.
    explicit KTSharedImage(T* image)
        : m_image(image, [](T*) {})
    {
    }

    T* Get() const { return m_image.get(); }
    T* operator->() const { return m_image.get(); }
    T& operator*() const { return *m_image; }
    bool IsNull() const { return !m_image; }

    // A detached deep copy (size, pixels, profile, resolution, EXIF list),
    // tiled when `tiled` is set or the image is tiled, else flat.
    KTSharedImage Clone(bool tiled) const
    {
        KTSharedImage copy;
        if (m_image)
            copy.m_image = std::make_shared<T>(CloneOf(*m_image, tiled));
        return copy;
    }

private:
    template <class Pixel, int TW, int TH>
    static VLImage<Pixel, TW, TH> CloneOf(const VLImage<Pixel, TW, TH>& image, bool tiled)
    {
        return image.Clone(tiled);
    }
    static QImage CloneOf(const QImage& image, bool) { return image.copy(); }

    std::shared_ptr<T> m_image;
};
