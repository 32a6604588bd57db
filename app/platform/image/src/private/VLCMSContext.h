#pragma once

// A colour-engine context of one operation. Errors the engine reports while
// the context lives are collected here instead of going to a process-wide
// handler, so concurrent operations never mix their messages.

#include <QByteArray>
#include <QString>

#include <lcms2.h>

class VLCMSContext
{
public:
    VLCMSContext();
    ~VLCMSContext();
    VLCMSContext(const VLCMSContext&) = delete;
    VLCMSContext& operator=(const VLCMSContext&) = delete;

    cmsContext Get() const { return m_context; }

    // Opens profile bytes in this context; null on failure (see Error()).
    // The caller closes the handle with cmsCloseProfile.
    cmsHPROFILE Open(const QByteArray& bytes);

    QString Error() const { return m_error; }
    void SetError(const QString& text) { m_error = text; }

    // Checks the structure of ICC bytes before the engine sees them: the
    // header, the tag table and that every tag lies inside the data. The
    // engine reads tags lazily, so a cut-off profile would otherwise open
    // fine and fail only when a transform is made from it.
    static bool CheckStructure(const QByteArray& bytes, QString* error);

private:
    static void OnError(cmsContext context, cmsUInt32Number code, const char* text);

    cmsContext m_context = nullptr;
    QString m_error;
};
