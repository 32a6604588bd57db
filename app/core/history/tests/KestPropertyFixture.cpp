/*
 * Registers a test layer effect and turns properties of the document into values that a test can
 * compare or hand to a command. Blob writes a count followed by role and value pairs, and
 * StyleText reads the first such pair back from the session of each effect in the style. SetUp
 * registers the effect after the layer fixture's own setup.
 */
#include "KestPropertyFixture.h"

#include "TextLayerChangeCommandData.h"

#include <VLAdjustmentManager.h>

#include <QDataStream>

void KestPropertyFixture::SetUp()
{
    KestLayerFixture::SetUp();
    VLAdjustmentManager::GetInstance()->Register(&effect);
}

QString KestPropertyFixture::StyleText()
{
    QStringList effects;
    for (int row = 0; row < Style().rowCount(); ++row) {
        const QModelIndex index = Style().index(row, 0);
        // Stops after the first pair, so a swap flag stored second does not show. Level 5 on an
        // enabled effect gives "5:1".
        QDataStream stream(Style().GetSessionData(index));
        int count = 0;
        int role = 0;
        QVariant level;
        stream >> count >> role >> level;
        effects.append(QStringLiteral("%1:%2").arg(level.toInt()).arg(Style().IsEnabled(index) ? 1 : 0));
    }
    return Style().GetStyleName() + QLatin1Char('|') + Style().GetStyleUID() + QLatin1Char('|') +
           effects.join(QLatin1Char(' '));
}

QByteArray KestPropertyFixture::Blob(int level, bool swap)
{
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    // The count must match the pairs that follow: 1 for the level alone, 2 with the swap flag.
    stream << int(swap ? 2 : 1) << int(KestTestAdjustment::Level) << QVariant(level);
    if (swap)
        stream << int(KestTestAdjustment::Swap) << QVariant(true);
    return blob;
}

QByteArray KestPropertyFixture::SessionOf(unsigned int layer)
{
    QString session;
    // A layer without an adjustment gives a null array.
    if (!document->GetAdjustmentID(layer, session))
        return QByteArray();
    return adjustment.GetSessionBlob(session);
}

// Call it before editing the layer, as it records the current settings; the redo side is left to
// the caller.
void KestPropertyFixture::RecordUndoSide(TextLayerChangeCommandData& data, unsigned int layer)
{
    KTDocumentInterface* d = document;
    data.SetLayerID(layer);
    data.SetUndoText(d->GetLayerText(layer));
    data.SetUndoFont(d->GetLayerFont(layer));
    data.SetUndoBrush(d->GetLayerTextBrush(layer));
    data.SetUndoPosition(d->GetTextPosition(layer));
    data.SetUndoStyle(d->GetDeformationStyle(layer));
    data.SetUndoRenderMode(d->GetTextRenderMode(layer));
    data.SetUndoLineSpacing(d->GetLineSpacing(layer));
    data.SetUndoHorizontalStretch(d->GetHorizontalStretch(layer));
    data.SetUndoVerticalStretch(d->GetVerticalStretch(layer));
    data.SetUndoParagraphParams(d->GetParagraphParams(layer));
    data.SetUndoTextArea(d->GetTextArea(layer));
    data.SetUndoBend(d->GetDeformationBend(layer));
    data.SetUndoHDistortion(d->GetDeformationHDistortion(layer));
    data.SetUndoVDistortion(d->GetDeformationVDistortion(layer));
    data.SetUndoTransformation(d->GetTextTransformation(layer));
    data.SetUndoOrientation(d->GetDeformationOrientation(layer));
}
