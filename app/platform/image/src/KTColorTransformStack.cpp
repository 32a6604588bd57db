/*
 * Runs its transforms one after another over the same pixels, in the order they were pushed, and
 * deletes those it still holds when destroyed.
 */
#include "KTColorTransformStack.h"

KTColorTransformStack::~KTColorTransformStack()
{
    qDeleteAll(m_transforms);
}

void KTColorTransformStack::Push(KTColorTransformBase* transform)
{
    // Holding itself would make Process and IsIdentity recurse without end.
    if (transform && transform != this)
        m_transforms.append(transform);
}

KTColorTransformBase* KTColorTransformStack::Pop()
{
    return m_transforms.isEmpty() ? nullptr : m_transforms.takeLast();
}

void KTColorTransformStack::PopAll()
{
    // Deletes nothing: the caller must own the transforms from here on.
    m_transforms.clear();
}

void KTColorTransformStack::Process(quint32* pixels, int count) const
{
    for (const KTColorTransformBase* transform : m_transforms) {
        if (!transform->IsIdentity())
            transform->Process(pixels, count);
    }
}

bool KTColorTransformStack::IsIdentity() const
{
    for (const KTColorTransformBase* transform : m_transforms) {
        if (!transform->IsIdentity())
            return false;
    }
    return true;
}
