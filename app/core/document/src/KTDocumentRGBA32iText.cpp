// Text layer properties. The operations only store and read; the text image
// is drawn elsewhere from what they keep. A stored value is never compared
// with the old one: every accepted call announces itself.

#include "KTDocumentRGBA32i.h"

#include "KTDocumentGuard.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>
#include <cmath>

namespace {

// Calls change(text layer) under the table's read lock and the layer's write
// lock; false (nothing called) for index 0, a bad index or another kind.
template <class F>
bool ChangeText(const KTLayerContainer& container, uint index, F&& change)
{
    // Declared before the layer's lock and so released after it: the layer pointer taken out of
    // the table stays covered until the layer's own lock is gone.
    QReadLocker table(&container.tableLock);
    // The cast makes the signed list size comparable with the unsigned index. With three layers,
    // indexes 1 and 2 pass, while 0 and 3 are refused.
    if (index == 0 || index >= uint(container.layers.size()))
        return false;
    KTTextLayer* text = container.layers[int(index)].AsText();
    if (!text)
        return false;
    // A read lock on the table is enough for a write here, because only the layer's contents
    // change and the list of layers does not. Changes to different layers therefore need not wait
    // for one another.
    QWriteLocker locker(text->GetLock());
    // Runs with both locks held, so the callbacks passed in touch only the layer handed to them.
    // Notifications wait until this function has returned true.
    change(*text);
    return true;
}

// read(text layer) under the read locks, or the fallback.
template <class T, class F>
T ReadText(const KTLayerContainer& container, uint index, T fallback, F&& read)
{
    // Same order of locks and same checks as ChangeText, but a refused index yields the caller's
    // fallback instead of false.
    QReadLocker table(&container.tableLock);
    if (index == 0 || index >= uint(container.layers.size()))
        return fallback;
    const KTTextLayer* text = container.layers[int(index)].AsText();
    if (!text)
        return fallback;
    QReadLocker locker(text->GetLock());
    // The result is built as a T before the lockers are destroyed, so the caller gets its own
    // value and not a reference into the layer.
    return read(*text);
}

// Writes field values into the listed paragraphs, in ascending order,
// appending default paragraphs up to each; negative entries are skipped, and
// so are entries past the paragraphs that exist (the records held or the
// paragraphs of the text, whichever are more): an index from a stale or
// foreign list must not grow the record list without bound.
template <class F>
void ChangeParagraphs(KTTextLayer& text, QList<int> paragraphs, F&& write)
{
    // The list came in by value, so sorting leaves the caller's list as it was. Duplicates are
    // harmless: they write the same values to the same record again.
    std::sort(paragraphs.begin(), paragraphs.end());
    // Taken once before the loop, so records appended below cannot raise the limit. Text "a\nb\nc"
    // has two line breaks and so three paragraphs; empty text counts as one. With one record held,
    // the list {5, 2, -1, 0} writes 0, appends records 1 and 2, writes 2, and skips -1 and 5.
    const int existing = std::max(int(text.paragraphs.size()), int(text.text.count(QLatin1Char('\n'))) + 1);
    for (int p : paragraphs) {
        if (p < 0 || p >= existing)
            continue;
        // Fills the gap up to p with default records, since the list must already hold index p
        // when it is written just below.
        while (p >= text.paragraphs.size())
            text.paragraphs.append(TextParagraphParams());
        write(text.paragraphs[p]);
    }
}

} // namespace

// Defines one setter for a plain field of the layer. Capturing by reference is fine because the
// lambda runs before ChangeText returns. emitCall is pasted in behind the if, so it runs only for
// an accepted layer and after both locks are released; a slot that reads the layer back does not
// meet the setter's own lock.
#define KT_TEXT_SETTER(Name, Type, field, emitCall)                                                         \
    void KTDocumentRGBA32i::Name(uint index, Type value)                                                   \
    {                                                                                                      \
        KT_DOC_TRY                                                                                         \
        if (ChangeText(m_container, index, [&](KTTextLayer& text) { text.field = value; }))                \
            emitCall;                                                                                      \
        KT_DOC_CATCH()                                                                                     \
    }

// Defines the matching getter. Type is the value type, not a reference, so strings, lists and
// brushes leave as values of their own. The fallback answers a refused index and is also handed to
// KT_DOC_CATCH.
#define KT_TEXT_GETTER(Name, Type, field, fallback)                                                        \
    Type KTDocumentRGBA32i::Name(uint index) const                                                         \
    {                                                                                                      \
        KT_DOC_TRY                                                                                         \
        return ReadText<Type>(m_container, index, fallback, [](const KTTextLayer& text) { return text.field; }); \
        KT_DOC_CATCH(fallback)                                                                             \
    }

// The last column picks the notification, and it differs by field: the deformation fields and the
// transformation share one signal, spacing and stretch report changed layer data, and the render
// mode goes through LayerDataChangedExternal. SetTextPosition passes (void)0, so it stores the
// point and emits nothing.
KT_TEXT_SETTER(SetLayerText, const QString&, text, EmitLayerTextChanged(index))
KT_TEXT_SETTER(SetLayerFont, const QFont&, font, EmitLayerFontChanged(index))
KT_TEXT_SETTER(SetLayerTextBrush, const QBrush&, textBrush, EmitLayerBrushChanged(index))
KT_TEXT_SETTER(SetLineSpacing, int, lineSpacing, emit LayerDataChanged(index))
KT_TEXT_SETTER(SetHorizontalStretch, int, horizontalStretch, emit LayerDataChanged(index))
KT_TEXT_SETTER(SetVerticalStretch, int, verticalStretch, emit LayerDataChanged(index))
KT_TEXT_SETTER(SetTextPosition, const QPoint&, textPosition, (void)0)
KT_TEXT_SETTER(SetDeformationStyle, int, deformationStyle, emit LayerTextDeformationChanged(index))
KT_TEXT_SETTER(SetDeformationOrientation, bool, deformationOrientation, emit LayerTextDeformationChanged(index))
KT_TEXT_SETTER(SetDeformationBend, double, deformationBend, emit LayerTextDeformationChanged(index))
KT_TEXT_SETTER(SetDeformationHDistortion, double, deformationHDistortion, emit LayerTextDeformationChanged(index))
KT_TEXT_SETTER(SetDeformationVDistortion, double, deformationVDistortion, emit LayerTextDeformationChanged(index))
KT_TEXT_SETTER(SetTextTransformation, const QMatrix4x4&, textTransformation, emit LayerTextDeformationChanged(index))
KT_TEXT_SETTER(SetTextRenderMode, int, renderMode, LayerDataChangedExternal(index))

KT_TEXT_GETTER(GetLayerText, QString, text, QString())
KT_TEXT_GETTER(GetLayerFont, QFont, font, QFont())
KT_TEXT_GETTER(GetLayerTextBrush, QBrush, textBrush, QBrush())
KT_TEXT_GETTER(GetLineSpacing, int, lineSpacing, 0)
KT_TEXT_GETTER(GetHorizontalStretch, int, horizontalStretch, 0)
KT_TEXT_GETTER(GetVerticalStretch, int, verticalStretch, 0)
KT_TEXT_GETTER(GetParagraphParams, QList<TextParagraphParams>, paragraphs, QList<TextParagraphParams>())
KT_TEXT_GETTER(GetTextPosition, QPoint, textPosition, QPoint())
KT_TEXT_GETTER(GetDeformationStyle, int, deformationStyle, 0)
KT_TEXT_GETTER(GetDeformationOrientation, bool, deformationOrientation, false)
KT_TEXT_GETTER(GetDeformationBend, double, deformationBend, 0.0)
KT_TEXT_GETTER(GetDeformationHDistortion, double, deformationHDistortion, 0.0)
KT_TEXT_GETTER(GetDeformationVDistortion, double, deformationVDistortion, 0.0)
KT_TEXT_GETTER(GetTextTransformation, QMatrix4x4, textTransformation, QMatrix4x4())
KT_TEXT_GETTER(GetTextRenderMode, int, renderMode, 0)

void KTDocumentRGBA32i::SetLetterSpacing(uint index, int value)
{
    // Letter spacing has no field of its own but lives inside the layer's font. A later
    // SetLayerFont therefore replaces it along with the rest of the font.
    KT_DOC_TRY
    if (ChangeText(m_container, index,
                   [value](KTTextLayer& text) { text.font.setLetterSpacing(QFont::AbsoluteSpacing, value); }))
        emit LayerDataChanged(index);
    KT_DOC_CATCH()
}

// The spacing is cut toward zero, so 2.7 reads as 2 and -1.5 as -1. Whole numbers stored by
// SetLetterSpacing come back unchanged.
int KTDocumentRGBA32i::GetLetterSpacing(uint index) const
{
    KT_DOC_TRY
    return ReadText<int>(m_container, index, 0,
                         [](const KTTextLayer& text) { return int(std::trunc(text.font.letterSpacing())); });
    KT_DOC_CATCH(0)
}

// Only the size of the rectangle is kept: (30, 40) with 200 x 50 is stored as (0, 0) with 200 x
// 50.
void KTDocumentRGBA32i::SetTextArea(uint index, const QRect& value)
{
    KT_DOC_TRY
    if (ChangeText(m_container, index, [&value](KTTextLayer& text) { text.textArea = QRect(QPoint(0, 0), value.size()); }))
        LayerDataChangedExternal(index);
    KT_DOC_CATCH()
}

QRect KTDocumentRGBA32i::GetTextArea(uint index) const
{
    KT_DOC_TRY
    return ReadText<QRect>(m_container, index, QRect(), [](const KTTextLayer& text) {
        // A null area, with width and height both 0, is returned as it is stored. Any other is
        // moved to the origin, so callers can rely on a top left of (0, 0) whatever the field
        // holds.
        return text.textArea.isNull() ? text.textArea : QRect(QPoint(0, 0), text.textArea.size());
    });
    KT_DOC_CATCH(QRect())
}

// Replaces the whole record list without matching it to the text, so there may be more or fewer
// records than paragraphs. ChangeParagraphs allows for that by taking the larger of the two counts
// as its limit.
void KTDocumentRGBA32i::SetParagraphParams(uint index, const QList<TextParagraphParams>& value)
{
    KT_DOC_TRY
    if (ChangeText(m_container, index, [&value](KTTextLayer& text) { text.paragraphs = value; }))
        emit LayerDataChanged(index);
    KT_DOC_CATCH()
}

// Overwrites complete records, unlike the single-field setters below. The signal depends on the
// layer being accepted, not on how many entries were written.
void KTDocumentRGBA32i::SetSelectedParagraphParams(uint index, const QList<int>& paragraphs,
                                                   const TextParagraphParams& params)
{
    KT_DOC_TRY
    if (ChangeText(m_container, index, [&](KTTextLayer& text) {
            ChangeParagraphs(text, paragraphs, [&params](TextParagraphParams& record) { record = params; });
        }))
        emit LayerDataChanged(index);
    KT_DOC_CATCH()
}

// Defines a setter that changes one field of the listed records and leaves their other fields
// alone. Records that ChangeParagraphs has to append start from the defaults, so only this field
// is set in the last one.
#define KT_PARAGRAPH_SETTER(Name, field)                                                                  \
    void KTDocumentRGBA32i::Name(uint index, const QList<int>& paragraphs, int value)                     \
    {                                                                                                      \
        KT_DOC_TRY                                                                                         \
        if (ChangeText(m_container, index, [&](KTTextLayer& text) {                                        \
                ChangeParagraphs(text, paragraphs, [value](TextParagraphParams& record) { record.field = value; }); \
            }))                                                                                            \
            emit LayerDataChanged(index);                                                                  \
        KT_DOC_CATCH()                                                                                     \
    }

// An empty paragraph list writes nothing, yet LayerDataChanged is still emitted for an accepted
// layer.
KT_PARAGRAPH_SETTER(SetParagraphAlignment, alignment)
KT_PARAGRAPH_SETTER(SetLeftIndent, leftIndent)
KT_PARAGRAPH_SETTER(SetRightIndent, rightIndent)
KT_PARAGRAPH_SETTER(SetFirstLineLeftIndent, firstLineLeftIndent)
KT_PARAGRAPH_SETTER(SetSpaceBeforeParagraph, spaceBefore)
KT_PARAGRAPH_SETTER(SetSpaceAfterParagraph, spaceAfter)
