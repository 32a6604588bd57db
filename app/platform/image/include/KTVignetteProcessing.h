#pragma once

// Vignette: the pixels are mixed towards a colour by their place. With c
// the centre of the whole image (half its width and height), the half-sizes
// Rx = cx, Ry = cy and R the shorter of them, d = R x the elliptical
// distance sqrt(((x + 0.5 - cx) / Rx)^2 + ((y + 0.5 - cy) / Ry)^2): d is R
// on the ellipse that touches the image's sides. The weight ramps from the
// start s = max(0, R - length) to the ellipse: t = clamp((d - s) / (R - s),
// 0, 1), squared for the parabolic falloff, so the centre always keeps its
// colour; a length of 0 or less is a hard edge (t = 1 from the ellipse
// out). Each colour channel moves towards the colour's by t x (1 - fraction),
// rounded; alpha is kept.
//
// Byte form (QDataStream): QString "KTVignette", qint32 version 1, qint32
// size, qint32 amount, QColor colour, qint32 falloff (0 linear, 1
// parabolic; another value leaves the image as it is). An empty, short or
// foreign stream reads as the defaults; values are kept as stored.

#include "KTBlurProcessing.h"
#include "KTRGBA32i.h"

#include <QColor>

class KTVignetteProcessing
{
public:
    static constexpr int MinSize = 1;
    static constexpr int MaxSize = 9999;

    struct Params
    {
        qint32 size = 300;
        qint32 amount = 50;
        QColor color = Qt::black;
        qint32 falloff = 0;
    };

    // The falloff of a curve (0 linear, 1 parabolic) built from the centre,
    // the fraction (100 - amount) / 100, the length and the colour.
    template <int Curve>
    class Falloff
    {
    public:
        Falloff(double cx, double cy, double fraction, double size, quint32 color);

        double GetFraction() const { return m_fraction; }
        double GetSize() const { return m_size; }
        QPointF GetCentre() const { return QPointF(m_cx, m_cy); }
        bool HasVectorForm() const { return false; }
        // The weight of the colour at (x, y), before the fraction.
        double Weight(int x, int y) const;
        void operator()(int x, int y, KTRGBA32i& pixel) const;
        // A run of count pixels of row y from column x.
        void operator()(KTRGBA32i* pixels, int count, int x, int y) const;

    private:
        double Weight(double dx2, int x) const;

        double m_cx;
        double m_cy;
        double m_fraction;
        double m_size;
        double m_radius;
        double m_rampStart = 0.0;
        double m_ramp = 0.0;
        KTRGBA32i m_color;
    };

    class Linear : public Falloff<0>
    {
    public:
        using Falloff<0>::Falloff;
    };
    class Parabolic : public Falloff<1>
    {
    public:
        using Falloff<1>::Falloff;
    };

    // Applies the falloff over the rectangle (invalid: the whole image;
    // clipped to it); pixels of tiles the tiled image does not hold stay
    // absent. progress is called once a row. False when cancelled or when
    // the falloff is neither 0 nor 1.
    template <class Image>
    static bool Apply(Image& image, const QRect& rect, int size, int amount, int falloff, const QColor& color,
                      const std::atomic<int>* cancel = nullptr, const KTBlurProgress& progress = {});
    // The rows Apply walks (0 for a rectangle that misses the image).
    static int Rows(const QSize& image, const QRect& rect);
};

QDataStream& operator<<(QDataStream& stream, const KTVignetteProcessing::Params& params);
QDataStream& operator>>(QDataStream& stream, KTVignetteProcessing::Params& params);
