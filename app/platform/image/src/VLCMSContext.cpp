/*
 * Owns one Little CMS context and keeps the first error text the engine reports through it. Open
 * turns bytes into a profile handle on that context. CheckStructure uses neither the context nor
 * the stored error: it checks the header, tag table and tag bounds by itself, and Open does not
 * call it, so a caller wanting that check runs it first.
 */
#include "VLCMSContext.h"

#include <QtEndian>

VLCMSContext::VLCMSContext()
{
    // The object's address is the context's user data, which OnError casts back, so the object
    // must stay in place while the context lives.
    m_context = cmsCreateContext(nullptr, this);
    if (m_context)
        cmsSetLogErrorHandlerTHR(m_context, &VLCMSContext::OnError);
}

VLCMSContext::~VLCMSContext()
{
    if (m_context)
        cmsDeleteContext(m_context);
}

void VLCMSContext::OnError(cmsContext context, cmsUInt32Number, const char* text)
{
    auto* self = static_cast<VLCMSContext*>(cmsGetContextUserData(context));
    // Later reports do not replace the first one.
    if (self && self->m_error.isEmpty())
        self->m_error = QString::fromUtf8(text ? text : "colour engine error");
}

cmsHPROFILE VLCMSContext::Open(const QByteArray& bytes)
{
    if (!m_context) {
        m_error = QStringLiteral("The colour engine could not start.");
        return nullptr;
    }
    cmsHPROFILE profile = cmsOpenProfileFromMemTHR(m_context, bytes.constData(),
                                                   static_cast<cmsUInt32Number>(bytes.size()));
    // Fallback text, used when the handler has recorded nothing.
    if (!profile && m_error.isEmpty())
        m_error = QStringLiteral("The data is not a colour profile.");
    return profile;
}

bool VLCMSContext::CheckStructure(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const int headerSize = 128;
    // 132 bytes cover the header and the tag count, so this must come before any read through
    // data.
    if (bytes.size() < headerSize + 4)
        return fail(QStringLiteral("The colour profile is too short (%1 bytes).").arg(bytes.size()));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    // Fields are widened to 64 bits so that the sums and products below cannot wrap.
    const quint64 declared = qFromBigEndian<quint32>(data);
    if (qFromBigEndian<quint32>(data + 36) != 0x61637370) // 'acsp'
        return fail(QStringLiteral("The data is not a colour profile (no profile signature)."));
    if (declared < quint64(headerSize + 4))
        return fail(QStringLiteral("The colour profile declares an impossible size (%1 bytes).").arg(declared));
    // Extra bytes after the declared size are accepted; from here on the declared size is the
    // bound for every tag.
    if (declared > quint64(bytes.size()))
        return fail(QStringLiteral("The colour profile is truncated: %1 of %2 bytes.")
                        .arg(bytes.size())
                        .arg(declared));
    const quint64 tagCount = qFromBigEndian<quint32>(data + headerSize);
    // Each entry takes 12 bytes, so 10 tags need 252. This also bounds the loop below.
    if (quint64(headerSize + 4) + tagCount * 12 > declared)
        return fail(QStringLiteral("The colour profile's tag table runs past its end."));
    for (quint64 i = 0; i < tagCount; ++i) {
        const uchar* entry = data + headerSize + 4 + i * 12;
        const quint64 offset = qFromBigEndian<quint32>(entry + 4);
        const quint64 size = qFromBigEndian<quint32>(entry + 8);
        if (offset < quint64(headerSize + 4) || offset + size > declared)
            return fail(QStringLiteral("A tag of the colour profile lies outside its data."));
        // A text tag of several languages: the engine makes room for every
        // record it claims before it reads one, so a count no tag could hold
        // (a thousand bytes claiming 400 MB) is refused here.
        const uchar* tag = data + offset;
        // The size test comes first because the fields read here reach 16 bytes into the tag.
        if (size >= 16 && qFromBigEndian<quint32>(tag) == 0x6D6C7563) { // 'mluc'
            const quint64 records = qFromBigEndian<quint32>(tag + 8);
            const quint64 recordSize = qFromBigEndian<quint32>(tag + 12);
            // Record sizes under 12 count as 12, or a size of 0 would let any count pass. A
            // 40-byte tag can hold two such records (16 + 24), not three.
            if (16 + records * qMax<quint64>(recordSize, 12) > size)
                return fail(QStringLiteral("A text tag of the colour profile claims more records than it holds."));
        }
    }
    return true;
}
