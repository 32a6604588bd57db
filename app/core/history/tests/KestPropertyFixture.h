#pragma once

// What the tests of the property commands share: the layer fixture with an
// adjustment that may serve as a layer effect, session blobs of the test
// adjustments, the document's layer style as text, and the text settings of
// a layer as an editing pass starts them.

#include "KestLayerFixture.h"

#include <KTStyleProxy.h>

class TextLayerChangeCommandData;

// The test adjustment as a layer effect, under an identifier of its own.
class KestTestEffect : public KestTestAdjustment
{
public:
    QString GetPluginID() const override { return QStringLiteral("{33333333-0000-0000-0000-000000000003}"); }
    QString GetID() const override { return QStringLiteral("{33333333-0000-0000-0000-000000000004}"); }
    int GetFlags() const override { return MayBeEffect; }
};

class KestPropertyFixture : public KestLayerFixture
{
protected:
    void SetUp() override;

    KTStyleProxy& Style() { return *document->GetStyleProxy(); }
    // "name|uid|level:enabled level:enabled ..." of the document's style,
    // each effect by the level its session holds.
    QString StyleText();
    // The blob of a session holding the level (and the swap flag).
    static QByteArray Blob(int level, bool swap = false);
    // The session blob of an adjustment layer.
    QByteArray SessionOf(unsigned int layer);
    // Every setting of a text layer, as the undo side of an editing pass.
    void RecordUndoSide(TextLayerChangeCommandData& data, unsigned int layer);

    KestTestEffect effect;
};
