/*
 * Writes and reads settings blocks that begin with a tag: the writer streams the tag on
 * construction, the reader takes it off, so both streams then stand at the first field.
 */
#include "VLCompressionBlock_p.h"

#include <VLDiagnostics.h>

namespace VLCompressionBlock {

Writer::Writer(const QString& tag) : m_stream(&m_bytes, QIODevice::WriteOnly)
{
    m_stream << tag;
}

Reader::Reader(const QByteArray& data) : m_data(data), m_stream(m_data)
{
    m_stream >> m_tag;
}

bool Reader::Accepts(const QStringList& accepted, const char* file, int line) const
{
    if (accepted.contains(m_tag, Qt::CaseSensitive))
        return true;
    // A refusal is logged under the caller's file and line.
    VLDiagnostics::Log(file, line, QStringLiteral("Wrong data to restore file options."));
    return false;
}

} // namespace VLCompressionBlock
