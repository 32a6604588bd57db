#pragma once

// Base of a composer of one's own: a tool that lays a technical layer onto
// its layer in a way no composition code expresses. Holders keep clones
// bound to a lock of theirs: a technical layer of the document stores a
// clone bound to its own lock and deletes it with the layer.

class QReadWriteLock;

namespace KTBlend {

class GenericRGBABlendFunction
{
public:
    virtual ~GenericRGBABlendFunction();

    // A new composer bound to the given lock (the holder's).
    virtual GenericRGBABlendFunction* Clone(QReadWriteLock* lock, bool bindToLock) const = 0;
};

} // namespace KTBlend
