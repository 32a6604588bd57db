/*
 * Holds the warp parameters of a text as a value type: state lives in a heap Record that each
 * object owns alone, so copies are independent. Setters store what they get without range checks
 * or notification.
 */
#include "VLTextDeformation.h"

// The defaults mean no deformation style, no bend or distortion and, from QMatrix4x4's own
// constructor, an identity matrix.
struct VLTextDeformation::Record
{
    double verticalDistortion = 0;
    double horizontalDistortion = 0;
    double bend = 0;
    QMatrix4x4 matrix;
    Style style = None;
    Orientation orientation = Horizontal;
};

VLTextDeformation::VLTextDeformation() : d(new Record) {}

VLTextDeformation::VLTextDeformation(const VLTextDeformation& other) : d(new Record(*other.d)) {}

VLTextDeformation& VLTextDeformation::operator=(const VLTextDeformation& other)
{
    // Copies into the existing Record, so d keeps its address and no new Record is allocated.
    if (this != &other)
        *d = *other.d;
    return *this;
}

VLTextDeformation::~VLTextDeformation()
{
    delete d;
}

VLTextDeformation::Style VLTextDeformation::GetStyle() const
{
    return d->style;
}

void VLTextDeformation::SetStyle(Style style)
{
    d->style = style;
}

VLTextDeformation::Orientation VLTextDeformation::GetOrientation() const
{
    return d->orientation;
}

void VLTextDeformation::SetOrientation(Orientation orientation)
{
    d->orientation = orientation;
}

double VLTextDeformation::GetBend() const
{
    return d->bend;
}

void VLTextDeformation::SetBend(double bend)
{
    d->bend = bend;
}

double VLTextDeformation::GetHorizontalDistortion() const
{
    return d->horizontalDistortion;
}

void VLTextDeformation::SetHorizontalDistortion(double distortion)
{
    d->horizontalDistortion = distortion;
}

double VLTextDeformation::GetVerticalDistortion() const
{
    return d->verticalDistortion;
}

void VLTextDeformation::SetVerticalDistortion(double distortion)
{
    d->verticalDistortion = distortion;
}

QMatrix4x4 VLTextDeformation::GetMatrix() const
{
    return d->matrix;
}

void VLTextDeformation::SetMatrix(const QMatrix4x4& matrix)
{
    d->matrix = matrix;
}

bool VLTextDeformation::operator==(const VLTextDeformation& other) const
{
    if (this == &other)
        return true;
    // Doubles are compared exactly: 0.1 + 0.2 does not equal 0.3 here. Every Record field takes
    // part, so a new field has to be added here too.
    return d->verticalDistortion == other.d->verticalDistortion &&
           d->horizontalDistortion == other.d->horizontalDistortion && d->bend == other.d->bend &&
           d->matrix == other.d->matrix && d->style == other.d->style && d->orientation == other.d->orientation;
}
