// The option bar's settings of the text tool (TextToolPrivate): the font,
// colour, deformation and paragraph settings applied to the edited layer,
// and the bar filled from it.

#include "TextTool_p.h"

#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "VLDocumentView.h"
#include "VLTextDeformation.h"
#include "VLTextToolbar.h"

#include <QCheckBox>
#include <QScopedValueRollback>

#include <algorithm>

// ---- the option bar ---------------------------------------------------------------------------

QFont TextToolPrivate::GetToolbarFont() const
{
    // The bar packs the style into bits: 1 is bold, 2 italic, 4 underline. A style of 5 therefore
    // gives a bold, underlined, upright font. LoadToolbarFromLayer builds the same bits from a
    // layer's font, so the two must change together.
    QFont font;
    font.setFamily(m_toolbar->GetFontFamily());
    // QFont accepts only point sizes above zero, so a bar size of 0 becomes 1.
    font.setPointSize(std::max(1, m_toolbar->GetFontSize()));
    const int style = m_toolbar->GetFontStyle();
    font.setWeight(style & 1 ? 75 : 50);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_toolbar->GetLetterSpacing());
    return font;
}

// Writes the bar's font and render mode to the current text layer without recording or drawing.
// FontHandler does those two steps around it.
void TextToolPrivate::ApplyToolbarFont()
{
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    const QFont font = GetToolbarFont();
    document->SetLayerFont(uint(layer), font);
    document->SetTextRenderMode(uint(layer), m_toolbar->IsAntialiasing() ? 2 : 1);
    QRect area = document->GetTextArea(uint(layer));
    // A null area means the text has no frame, and it must stay that way. A framed text gets its
    // frame refitted to the new font and stored with its corner at (0, 0). An open edit keeps its
    // own copy in m_area, which has to follow or it would describe the old frame.
    if (!area.isNull()) {
        area = FitAreaToFont(font, area);
        area.moveTopLeft(QPoint(0, 0));
        document->SetTextArea(uint(layer), area);
        if (m_editing)
            m_area = area;
    }
}

void TextToolPrivate::FontHandler()
{
    // The flag marks that a bar setting is being applied. The rollback object puts back its former
    // value however the function is left, so nested use and early returns need no care.
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    // Recording comes before the font is written, so the history step is made while the layer
    // still has its old settings. It does nothing during an open edit, whose commit covers the
    // change instead.
    RecordLayerChange();
    ApplyToolbarFont();
    RenderTextLayer();
}

// The font slots ignore their argument: FontHandler reads the whole font from the bar again, so
// one changed property is applied together with the others as the bar now shows them.
void TextToolPrivate::OnFontStyle(int)
{
    FontHandler();
}

void TextToolPrivate::OnFamilyChanged(QString)
{
    FontHandler();
}

void TextToolPrivate::OnAntialiasing(bool)
{
    FontHandler();
}

void TextToolPrivate::OnFontSize(int)
{
    FontHandler();
}

void TextToolPrivate::OnFontSettingsChanged()
{
    FontHandler();
}

void TextToolPrivate::OnTextColor(QColor color)
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    GetDocument()->SetLayerTextBrush(uint(layer), QBrush(color));
    RenderTextLayer();
    // Using the colour control can leave the keyboard focus on the bar, so it is handed back to
    // the document view.
    if (VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr)
        view->setFocus(Qt::OtherFocusReason);
}

// Writes the five warp settings but not the matrix that GetLayerDeformation also reads, so a
// change of warp leaves the layer's transformation as it was. Recording and drawing are left to
// the caller.
void TextToolPrivate::ApplyDeformation(const VLTextDeformation& warp)
{
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    document->SetDeformationStyle(uint(layer), warp.GetStyle());
    document->SetDeformationOrientation(uint(layer), warp.GetOrientation() != 0);
    document->SetDeformationBend(uint(layer), warp.GetBend());
    document->SetDeformationHDistortion(uint(layer), warp.GetHorizontalDistortion());
    document->SetDeformationVDistortion(uint(layer), warp.GetVerticalDistortion());
}

// Collects the layer's warp for the bar. An index that is not a text layer yields a default warp,
// so callers need not check first.
VLTextDeformation TextToolPrivate::GetLayerDeformation(int layer) const
{
    VLTextDeformation warp;
    if (!IsTextLayer(layer))
        return warp;
    KTDocumentInterface* document = GetDocument();
    warp.SetStyle(VLTextDeformation::Style(document->GetDeformationStyle(uint(layer))));
    warp.SetOrientation(document->GetDeformationOrientation(uint(layer)) ? VLTextDeformation::Vertical
                                                                         : VLTextDeformation::Horizontal);
    warp.SetBend(document->GetDeformationBend(uint(layer)));
    warp.SetHorizontalDistortion(document->GetDeformationHDistortion(uint(layer)));
    warp.SetVerticalDistortion(document->GetDeformationVDistortion(uint(layer)));
    warp.SetMatrix(document->GetTextTransformation(uint(layer)));
    return warp;
}

void TextToolPrivate::OnDeformationChanged()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    if (!IsTextLayer(GetCurrentLayerIndex()))
        return;
    RecordLayerChange();
    ApplyDeformation(m_toolbar->GetDeformation());
    RenderTextLayer();
}

// Works like OnDeformationChanged but makes no history record, so a correction of the warp adds no
// step of its own.
void TextToolPrivate::OnDeformationCorrected()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    if (!IsTextLayer(GetCurrentLayerIndex()))
        return;
    ApplyDeformation(m_toolbar->GetDeformation());
    RenderTextLayer();
}

// The spacing and stretch slots share one order: check the layer, record it, write the one value,
// then render. Rendering last makes m_helper take up the new value.
void TextToolPrivate::OnLineSpacingChanged()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    GetDocument()->SetLineSpacing(uint(layer), m_toolbar->GetLineSpacing());
    RenderTextLayer();
}

void TextToolPrivate::OnHorizontalStretchChanged()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    GetDocument()->SetHorizontalStretch(uint(layer), m_toolbar->GetHorizontalStretch());
    RenderTextLayer();
}

void TextToolPrivate::OnVerticalStretchChanged()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    GetDocument()->SetVerticalStretch(uint(layer), m_toolbar->GetVerticalStretch());
    RenderTextLayer();
}

QList<int> TextToolPrivate::GetTargetParagraphs() const
{
    QList<int> lines;
    // An open edit limits a paragraph change to the selected lines, sorted into ascending order.
    // Without an edit the change covers the whole text, so three lines give 0, 1, 2. The line
    // numbers come from m_helper, which must already be set up for the layer.
    if (m_editing) {
        for (int line : m_helper.GetSelectedLines())
            lines << line;
        std::sort(lines.begin(), lines.end());
    } else {
        for (int line = 0; line < m_helper.GetLinesCount(); ++line)
            lines << line;
    }
    return lines;
}

// Tells whether a paragraph change may stand. Text without an area has no limit and passes.
// Otherwise m_helper is set up again from the document, so the test measures the settings just
// written and leaves the helper holding them.
bool TextToolPrivate::IsTextInsideArea()
{
    if (m_area.isEmpty() && m_editing)
        return true;
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (!document || !IsTextLayer(layer))
        return false;
    if (document->GetTextArea(uint(layer)).isEmpty())
        return true;
    m_helper.InitHelper(document, uint(layer));
    m_helper.SetRenderMode(document->GetTextRenderMode(uint(layer)));
    const QRectF rect = m_helper.GetTextRect();
    // Only the left and top edges are tested. A text rectangle starting at (-3, 0) is refused,
    // while one that runs past the right or bottom edge passes.
    return rect.x() >= 0 && rect.y() >= 0;
}

// Applies a paragraph setting on trial: the change is written, the resulting text is measured, and
// the former parameters come back if it has left its area. The callback only has to write its
// value for the given lines.
void TextToolPrivate::ParagraphHandler(const std::function<void(KTDocumentInterface*, uint, const QList<int>&)>& change)
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    // With no edit open, m_helper may still describe another layer, and GetTargetParagraphs would
    // then count the wrong lines. During an edit it already belongs to the edited layer.
    if (!m_editing) {
        m_helper.InitHelper(document, uint(layer));
        m_helper.SetRenderMode(document->GetTextRenderMode(uint(layer)));
    }
    const QList<TextParagraphParams> saved = document->GetParagraphParams(uint(layer));
    change(document, uint(layer), GetTargetParagraphs());
    if (!IsTextInsideArea()) {
        document->SetParagraphParams(uint(layer), saved);
        // The helper was last set up with the refused parameters, so it is set up again after the
        // old ones are restored. Otherwise its layout would disagree with the document.
        m_helper.InitHelper(document, uint(layer));
        m_helper.SetRenderMode(document->GetTextRenderMode(uint(layer)));
        return;
    }
    RenderTextLayer();
    // Rendering lays the text out anew, so a selection marked before the change is drawn again
    // over the new layout. Both bounds at 0 count as no selection.
    if (m_editing && (m_selectionStart != 0 || m_selectionEnd != 0))
        DrawSelection(m_selectionStart, m_caret, m_wrappedSelectionStart, m_wrappedCaret);
}

void TextToolPrivate::OnAlignmentModeChanged(int mode)
{
    ParagraphHandler([mode](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetParagraphAlignment(l, p, mode); });
}

void TextToolPrivate::OnLeftIndentChanged(int value)
{
    ParagraphHandler([value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetLeftIndent(l, p, value); });
}

void TextToolPrivate::OnRightIndentChanged(int value)
{
    ParagraphHandler([value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetRightIndent(l, p, value); });
}

void TextToolPrivate::OnFirstLineLeftIndentChanged(int value)
{
    ParagraphHandler(
        [value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetFirstLineLeftIndent(l, p, value); });
}

void TextToolPrivate::OnSpaceBeforeParagraphChanged(int value)
{
    ParagraphHandler(
        [value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetSpaceBeforeParagraph(l, p, value); });
}

void TextToolPrivate::OnSpaceAfterParagraphChanged(int value)
{
    ParagraphHandler(
        [value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetSpaceAfterParagraph(l, p, value); });
}

// Sends the bar the paragraph records together with the line numbers they apply to. It reads the
// lines from m_helper, so the helper must be set up for this layer before the call.
void TextToolPrivate::UpdateParagraphSettings(int layer, bool selectedOnly)
{
    if (!m_toolbar || !IsTextLayer(layer))
        return;
    QList<TextParagraphParams> records = GetDocument()->GetParagraphParams(uint(layer));
    QList<int> lines;
    if (selectedOnly && m_editing) {
        for (int line : m_helper.GetSelectedLines())
            lines << line;
    } else {
        for (int line = 0; line < m_helper.GetLinesCount(); ++line)
            lines << line;
    }
    // The padding below takes the last entry as the highest line number, which holds only once the
    // list is sorted.
    std::sort(lines.begin(), lines.end());
    while (!lines.isEmpty() && lines.last() >= records.size())
        records.append(TextParagraphParams());
    m_toolbar->SetParagraphParams(lines, records);
}

// Fills the bar from the current text layer, the reverse of the handlers above. If there is no bar
// or no text layer, it returns before touching the connections.
void TextToolPrivate::LoadToolbarFromLayer()
{
    const int layer = GetCurrentLayerIndex();
    if (!m_toolbar || !IsTextLayer(layer))
        return;
    KTDocumentInterface* document = GetDocument();
    // The links are cut while the bar is filled. With them in place, a setter that emits its
    // change signal would run a handler, which would write a half-filled bar back to the layer and
    // record a change nobody made.
    DisconnectToolbar();
    const QFont font = document->GetLayerFont(uint(layer));
    m_toolbar->SetFontFamily(font.family());
    m_toolbar->SetFontSize(font.pointSize());
    m_toolbar->SetColor(document->GetLayerTextBrush(uint(layer)).color());
    // QFont weights above 57, which is medium, count as bold, and oblique counts as italic. A
    // weight of 75 with an upright, underlined font gives 1 | 0 | 4 = 5.
    m_toolbar->SetFontStyle((font.weight() > 57 ? 1 : 0) | (font.style() != QFont::StyleNormal ? 2 : 0) |
                            (font.underline() ? 4 : 0));
    // Any mode other than 1 shows as anti-aliased, although the bar itself only ever writes 2 or
    // 1.
    m_toolbar->SetAntialiasing(document->GetTextRenderMode(uint(layer)) != 1);
    m_toolbar->SetDeformation(GetLayerDeformation(layer));
    m_toolbar->SetLineSpacing(document->GetLineSpacing(uint(layer)));
    m_toolbar->SetLetterSpacing(int(font.letterSpacing()));
    m_toolbar->SetHorizontalStretch(document->GetHorizontalStretch(uint(layer)));
    m_toolbar->SetVerticalStretch(document->GetVerticalStretch(uint(layer)));
    // During an edit the helper is left alone, since it already belongs to the edited layer.
    // Otherwise it must be set up here, because UpdateParagraphSettings asks it for the line
    // count.
    if (!m_editing) {
        m_helper.InitHelper(document, uint(layer));
        m_helper.SetRenderMode(document->GetTextRenderMode(uint(layer)));
    }
    UpdateParagraphSettings(layer, m_editing);
    ConnectToolbar();
}

void TextToolPrivate::ConnectToolbar()
{
    // A filled list means the bar is already connected. Without this test a second call would
    // connect each signal twice, and one change of the bar would run its handler twice.
    if (!m_toolbar || !m_toolbarLinks.isEmpty())
        return;
    VLTextToolbar* bar = m_toolbar;
    m_toolbarLinks << connect(bar, &VLTextToolbar::FontFamilyChanged, this, &TextToolPrivate::OnFamilyChanged)
                   << connect(bar, &VLTextToolbar::FontSizeChanged, this, &TextToolPrivate::OnFontSize)
                   << connect(bar, &VLTextToolbar::FontStyleChanged, this, &TextToolPrivate::OnFontStyle)
                   << connect(bar, &VLTextToolbar::AntialiasingChanged, this, &TextToolPrivate::OnAntialiasing)
                   << connect(bar, &VLTextToolbar::LetterSpacingChanged, this, &TextToolPrivate::OnFontSettingsChanged)
                   << connect(bar, &VLTextToolbar::ColorChanged, this, &TextToolPrivate::OnTextColor)
                   << connect(bar, &VLTextToolbar::DeformationChanged, this, &TextToolPrivate::OnDeformationChanged)
                   << connect(bar, &VLTextToolbar::DeformationCorrected, this, &TextToolPrivate::OnDeformationCorrected)
                   << connect(bar, &VLTextToolbar::LineSpacingChanged, this, &TextToolPrivate::OnLineSpacingChanged)
                   << connect(bar, &VLTextToolbar::HorizontalStretchChanged, this,
                              &TextToolPrivate::OnHorizontalStretchChanged)
                   << connect(bar, &VLTextToolbar::VerticalStretchChanged, this,
                              &TextToolPrivate::OnVerticalStretchChanged)
                   << connect(bar, &VLTextToolbar::AlignmentModeChanged, this, &TextToolPrivate::OnAlignmentModeChanged)
                   << connect(bar, &VLTextToolbar::LeftIndentChanged, this, &TextToolPrivate::OnLeftIndentChanged)
                   << connect(bar, &VLTextToolbar::RightIndentChanged, this, &TextToolPrivate::OnRightIndentChanged)
                   << connect(bar, &VLTextToolbar::FirstLineLeftIndentChanged, this,
                              &TextToolPrivate::OnFirstLineLeftIndentChanged)
                   << connect(bar, &VLTextToolbar::SpaceBeforeParagraphChanged, this,
                              &TextToolPrivate::OnSpaceBeforeParagraphChanged)
                   << connect(bar, &VLTextToolbar::SpaceAfterParagraphChanged, this,
                              &TextToolPrivate::OnSpaceAfterParagraphChanged);
    // The bar never reports its anti-aliasing switch itself: the switch's
    // own toggle drives the handler.
    if (auto* aliasing = bar->findChild<QCheckBox*>(QStringLiteral("m_pAliasing")))
        m_toolbarLinks << connect(aliasing, &QCheckBox::toggled, this, &TextToolPrivate::OnAntialiasing);
}

void TextToolPrivate::DisconnectToolbar()
{
    for (const QMetaObject::Connection& link : m_toolbarLinks)
        disconnect(link);
    // ConnectToolbar refuses to work while the list has entries, so leaving the dead links in it
    // would keep the bar disconnected for good.
    m_toolbarLinks.clear();
}
