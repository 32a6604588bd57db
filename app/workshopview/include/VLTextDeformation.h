#pragma once

// The warp of a text layer: a style (None, Flag), an orientation, a bend and
// a horizontal and a vertical distortion (the dialog keeps them within -100
// to 100; the setters store any value), and the layer's 4 x 4 matrix, which
// travels in the same record. Equality compares every field, the matrix
// included, so two values that differ only in their matrix are unequal.

#include <QMatrix4x4>

class VLTextDeformation
{
public:
    // An int underneath: a style outside the list (-1 from a dialog whose
    // list shows none, a newer file's style) is a value the record keeps,
    // not one the enumeration lacks.
    enum Style : int { None = 0, Flag = 1 };
    enum Orientation { Horizontal = 0, Vertical = 1 };

    VLTextDeformation();
    VLTextDeformation(const VLTextDeformation& other);
    VLTextDeformation& operator=(const VLTextDeformation& other);
    ~VLTextDeformation();

    Style GetStyle() const;
    void SetStyle(Style style);
    Orientation GetOrientation() const;
    void SetOrientation(Orientation orientation);
    double GetBend() const;
    void SetBend(double bend);
    double GetHorizontalDistortion() const;
    void SetHorizontalDistortion(double distortion);
    double GetVerticalDistortion() const;
    void SetVerticalDistortion(double distortion);
    QMatrix4x4 GetMatrix() const;
    void SetMatrix(const QMatrix4x4& matrix);

    bool operator==(const VLTextDeformation& other) const;
    bool operator!=(const VLTextDeformation& other) const { return !(*this == other); }

private:
    struct Record;
    Record* d;
};
