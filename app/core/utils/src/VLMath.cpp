/*
 * Evaluates Bernstein polynomials and, from them, a point on a Bezier surface. GetPointByBezier
 * weights each control point by the product of two Bezier values, which are built from Combination
 * and Pow.
 */
#include "VLMath.h"

double VLMath::Factorial(int n)
{
    // A double holds factorials up to 170!, far beyond an integer type.
    double result = 1.0;
    for (int k = 2; k <= n; ++k)
        result *= k;
    return result;
}

double VLMath::Combination(int n, int k)
{
    if (n < k)
        return 0.0;
    return Factorial(n) / (Factorial(n - k) * Factorial(k));
}

double VLMath::Pow(double x, int n)
{
    if (n == 0)
        return 1.0;
    if (x == 0.0)
        return 0.0;
    double result = 1.0;
    for (int k = 0; k < n; ++k)
        result *= x;
    return result;
}

double VLMath::PowSquared(int n)
{
    return double(n * n);
}

double VLMath::Bezier(int n, int i, double t)
{
    const double ti = i == 0 ? 1.0 : (t == 0.0 ? 0.0 : Pow(t, i));
    double rest;
    if (i == n)
        rest = 1.0;
    else if (1.0 - t == 0.0)
        rest = 0.0;
    else
        rest = Pow(1.0 - t, n - i);
    // For n = 2, i = 1 and t = 0.5 this is 2 * 0.5 * 0.5 = 0.5.
    return Combination(n, i) * ti * rest;
}

// The points are n + 1 row pointers, each to m + 1 points, since both degrees are inclusive.
QPointF VLMath::GetPointByBezier(double u, double v, int n, int m, const QPointF* const* points)
{
    if (n < 0 || m < 0 || !points)
        return QPointF(0, 0);
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double bu = Bezier(n, i, u);
        for (int j = 0; j <= m; ++j) {
            const double b = bu * Bezier(m, j, v);
            x += b * points[i][j].x();
            y += b * points[i][j].y();
        }
    }
    return QPointF(x, y);
}
