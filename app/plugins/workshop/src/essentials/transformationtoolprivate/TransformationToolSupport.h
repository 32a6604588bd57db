#pragma once

// The tool's texts and the numbers of its option bar, shared by the files of
// TransformationToolPrivate.

#include <QCoreApplication>
#include <QString>

namespace {

const char* const kContext = "TransformationToolPrivate";

inline QString Tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

inline QString Number(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace
