#pragma once

// The base of the five layer kinds of a document. Layers are private to the
// document library: everyone else reaches them through the document's
// operations by table index or identifier. The table stores the kind beside
// each layer pointer and code switches on it; the destructor is the only
// virtual operation.
//
// Copying a layer (the caller holds the source's lock for reading) shares
// the images' tiles, so a copy costs no pixel copy until someone paints.
// Locks are never shared between layers: a copy gets a new one.

#include "KTPageFileBuffer.h"

#include <QColor>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QString>

#include <memory>

template <class TImage>
class VLGroupLayerTemplate;

// The kind stored beside each layer in the table.
using KTLayerKind = int;

template <class TImage>
class VLLayerTemplate
{
public:
    VLLayerTemplate()
        : lockHolder(new QReadWriteLock(QReadWriteLock::NonRecursive))
    {
    }
    // Pointers into the source's table (clip base, parent group) are copied
    // as they are; a document copy rebinds them.
    VLLayerTemplate(const VLLayerTemplate& other)
        : blendMode(other.blendMode)
        , colorLabel(other.colorLabel)
        , flags(other.flags)
        , clipBase(other.clipBase)
        , parentGroup(other.parentGroup)
        , opacity(other.opacity)
        , lockHolder(new QReadWriteLock(QReadWriteLock::NonRecursive))
        , uid(other.uid)
        , scaledContentCache(other.scaledContentCache)
        , scaledMaskCache(other.scaledMaskCache)
    {
    }
    VLLayerTemplate& operator=(const VLLayerTemplate&) = delete;
    virtual ~VLLayerTemplate() = default;

    QReadWriteLock* GetLock() const { return lockHolder.data(); }

    int blendMode = 0;
    QColor colorLabel = QColor(Qt::transparent);
    uint flags = 0x10;
    VLLayerTemplate* clipBase = nullptr;
    VLGroupLayerTemplate<TImage>* parentGroup = nullptr;
    double opacity = 1.0;
    QSharedPointer<QReadWriteLock> lockHolder;
    QString uid;
    // Made by the layer container; shared with snapshot copies of the layer.
    std::shared_ptr<KTPageFileBuffer> scaledContentCache;
    std::shared_ptr<KTPageFileBuffer> scaledMaskCache;
};
