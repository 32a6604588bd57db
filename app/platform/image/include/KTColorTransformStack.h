#pragma once

// Several colour transforms applied one after another, in the order they
// were pushed. The stack owns what is still pushed when it is destroyed;
// PopAll hands every transform back to its owner without deleting it, so an
// owner that pushed transforms living elsewhere calls PopAll before they go.
// Pushing or popping while another thread processes pixels is not allowed;
// changing a pushed transform in place is, where that transform allows it.

#include "KTColorTransformBase.h"

#include <QList>

class KTColorTransformStack : public KTColorTransformBase
{
public:
    KTColorTransformStack() = default;
    ~KTColorTransformStack() override;
    KTColorTransformStack(const KTColorTransformStack&) = delete;
    KTColorTransformStack& operator=(const KTColorTransformStack&) = delete;

    // A null transform or this stack itself is ignored.
    void Push(KTColorTransformBase* transform);
    // Removes the last pushed transform and returns it (ownership goes to
    // the caller); null when the stack is empty.
    KTColorTransformBase* Pop();
    void PopAll();
    int Count() const { return m_transforms.size(); }

    void Process(quint32* pixels, int count) const override;
    bool IsIdentity() const override;

    using KTColorTransformBase::operator();

private:
    QList<KTColorTransformBase*> m_transforms;
};
