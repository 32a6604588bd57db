/*
 * GoogleTest picks up these overloads when it reports a failed expectation, so QString and
 * QStringList values appear as quoted UTF-8 text.
 */
#pragma once

// Readable failure messages for Qt's string types.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[';
    for (int i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list.at(i).toStdString() << '"';
    *out << ']';
}
