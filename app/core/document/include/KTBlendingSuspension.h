#pragma once

// Holds a document's blending for the guard's life: rectangles asked for
// meanwhile are dropped, and every way out (an exception included) resumes
// the suspension of the same kind. Plain and forced suspensions nest each on
// its own, so a guard never lifts a suspension it did not make.

#include "KTDocumentInterface.h"

class KTBlendingSuspension
{
public:
    enum Kind
    {
        Plain,
        Forced
    };

    explicit KTBlendingSuspension(KTDocumentInterface* document, Kind kind = Plain)
        : m_document(document)
        , m_force(kind == Forced)
    {
        if (m_document)
            m_document->SuspendBlending(true, m_force);
    }
    ~KTBlendingSuspension()
    {
        if (m_document)
            m_document->SuspendBlending(false, m_force);
    }
    KTBlendingSuspension(const KTBlendingSuspension&) = delete;
    KTBlendingSuspension& operator=(const KTBlendingSuspension&) = delete;

private:
    KTDocumentInterface* m_document;
    bool m_force;
};
