#pragma once

// The records and the processing of Gaussian blur, Box blur, Sharpen and
// Smoothen, shared by the filter jobs and the filter widgets so that a
// dialog's result and the same record run as a layer effect give the same
// pixels. Every Apply changes the rectangle grown by the filter's reach
// (clipped to the image) in place and answers false when cancelled; a
// rectangle that, grown, misses the image changes nothing. Images: the
// tiled image and 32-bit QImage.
//
// Byte forms (QDataStream): the tag ("KTGaussianBlur", "KTBoxBlur",
// "KTSharpen", "KTSmoothen"), qint32 version 1, then the value (double
// radius; qint32 radius, strength, value). An empty, short or foreign
// stream reads as the defaults. Values are kept as stored; the kernels keep
// hostile values safe.

#include "VLImage.h"

#include <QDataStream>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <atomic>
#include <functional>

using KTBlurProgress = std::function<void()>;

class KTGaussianBlurProcessing
{
public:
    static constexpr double MinRadius = 0.1;
    static constexpr double MaxRadius = 999.0;

    struct Params
    {
        double radius = 2.0;
    };
    struct ResultEx
    {
        VLImageRGBA32 image;
        QPoint position;
    };

    // Pixels the blur reaches on each side.
    static int Reach(double radius);
    // The rectangle Apply changes: rect grown by the reach, clipped.
    static QRect Area(const QSize& image, const QRect& rect, double radius);
    // Lines of a run (width + height of the area; 0 when empty).
    static int LineCount(const QSize& image, const QRect& rect, double radius);
    template <class Image>
    static bool Apply(Image& image, const QRect& rect, double radius, const std::atomic<int>* cancel = nullptr,
                      const KTBlurProgress& progress = {});
};

class KTBoxBlurProcessing
{
public:
    static constexpr int MinRadius = 0;
    static constexpr int MaxRadius = 999;

    struct Params
    {
        qint32 radius = 3;
    };
    struct ResultEx
    {
        VLImageRGBA32 image;
        QPoint position;
    };

    static int Reach(int radius);
    static QRect Area(const QSize& image, const QRect& rect, int radius);
    static int LineCount(const QSize& image, const QRect& rect, int radius);
    template <class Image>
    static bool Apply(Image& image, const QRect& rect, int radius, const std::atomic<int>* cancel = nullptr,
                      const KTBlurProgress& progress = {});
};

class KTSharpenProcessing
{
public:
    static constexpr int MinStrength = 1;
    static constexpr int MaxStrength = 100;

    struct Params
    {
        qint32 strength = 50;
    };

    static int Reach(int strength);
    static QRect Area(const QSize& image, const QRect& rect, int strength);
    static int LineCount(const QSize& image, const QRect& rect, int strength);
    template <class Image>
    static bool Apply(Image& image, const QRect& rect, int strength, const std::atomic<int>* cancel = nullptr,
                      const KTBlurProgress& progress = {});
};

class KTSmoothenProcessing
{
public:
    static constexpr int MinValue = 1;
    static constexpr int MaxValue = 20;

    struct Params
    {
        qint32 value = 1;
    };

    static int Reach(int value);
    static QRect Area(const QSize& image, const QRect& rect, int value);
    static int LineCount(const QSize& image, const QRect& rect, int value);
    template <class Image>
    static bool Apply(Image& image, const QRect& rect, int value, const std::atomic<int>* cancel = nullptr,
                      const KTBlurProgress& progress = {});
};

QDataStream& operator<<(QDataStream& stream, const KTGaussianBlurProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTGaussianBlurProcessing::Params& params);
QDataStream& operator<<(QDataStream& stream, const KTBoxBlurProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTBoxBlurProcessing::Params& params);
QDataStream& operator<<(QDataStream& stream, const KTSharpenProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTSharpenProcessing::Params& params);
QDataStream& operator<<(QDataStream& stream, const KTSmoothenProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTSmoothenProcessing::Params& params);
