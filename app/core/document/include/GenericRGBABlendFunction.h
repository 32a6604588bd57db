#pragma once

// A custom composer that a tool gives a technical layer: the document
// composes the technical layer's content through it instead of through the
// standard composition operation. The document stores a clone bound to the
// technical layer's own lock and deletes it with the technical layer.

class QReadWriteLock;

namespace KTBlend {

class GenericRGBABlendFunction
{
public:
    virtual ~GenericRGBABlendFunction();

    // A new processor bound to the given lock (the technical layer's).
    virtual GenericRGBABlendFunction* Clone(QReadWriteLock* lock, bool bindToLock) const = 0;
};

} // namespace KTBlend
