#pragma once

#include <QPointF>

// Combinatorics and Bezier surfaces (the warp transform uses them).
class VLMath
{
public:
    VLMath() = delete;

    static double Factorial(int n);
    static double Combination(int n, int k);
    static double Pow(double x, int n);
    static double PowSquared(int n);
    // The Bernstein basis value of degree n, index i at t.
    static double Bezier(int n, int i, double t);
    // The point of the tensor-product Bezier surface of degree n x m at
    // (u, v); points holds n + 1 rows of m + 1 control points.
    static QPointF GetPointByBezier(double u, double v, int n, int m, const QPointF* const* points);
};
