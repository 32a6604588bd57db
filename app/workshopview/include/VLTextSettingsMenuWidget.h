#pragma once

// The character and paragraph popup of the text bar: tab "Character" with
// leading, tracking and the horizontal and vertical scale, tab "Paragraph"
// with the alignment, left, right and first-line indents and the space
// before and after a paragraph. A top-level kernel window without a title
// bar, always the size of its contents.
//
// - The character setters always report: SetLineSpacing(v) puts v into its
//   box and then emits LineSpacingChanged with the value shown, so an
//   unchanged value is reported once and a changed one twice.
// - SetParagraphParams shows several paragraphs at once: a value that
//   differs between them shows blank, a differing alignment leaves no button
//   checked; it reports no paragraph signal, then
//   AlignmentModeChangedForOnlyCheck with the checked id (-1: none).
// - OnAligmentToggled(id) lets the popup's buttons follow the bar's without
//   reporting back.
//
// Decision recorded here: SetParagraphParams skips paragraph indexes that lie
// outside the list of settings (it used to read past the list); with none
// left it changes nothing and reports nothing.

#include <KTWidget.h>

#include <QList>

struct TextParagraphParams;
class CustomSpinBox;
class QButtonGroup;
class QSpinBox;
class QToolButton;

class VLTextSettingsMenuWidget : public KTWidget
{
    Q_OBJECT

public:
    explicit VLTextSettingsMenuWidget(QWidget* parent = nullptr);
    ~VLTextSettingsMenuWidget() override;

    int GetLineSpacing() const;
    int GetLetterSpacing() const;
    int GetHorizontalStretch() const;
    int GetVerticalStretch() const;
    void SetLineSpacing(int value);
    void SetLetterSpacing(int value);
    void SetHorizontalStretch(int value);
    void SetVerticalStretch(int value);

    TextParagraphParams GetParagraphParams() const;
    void SetParagraphParams(QList<int>& paragraphs, QList<TextParagraphParams>& params);

    void ConnectParagraphUI(bool connect);
    void OnEmitAlignmentModeChanged(int id);
    void OnEmitLeftIndentChanged(int value);
    void OnEmitRightIndentChanged(int value);
    void OnEmitFirstLineLeftIndentChanged(int value);
    void OnEmitSpaceBeforeParagraphChanged(int value);
    void OnEmitSpaceAfterParagraphChanged(int value);

signals:
    void LineSpacingChanged(int value);
    void LetterSpacingChanged(int value);
    void HorizontalStretchChanged(int value);
    void VerticalStretchChanged(int value);
    void AlignmentModeChanged(int id);
    void AlignmentModeChangedForOnlyCheck(int id);
    void LeftIndentChanged(int value);
    void RightIndentChanged(int value);
    void FirstLineLeftIndentChanged(int value);
    void SpaceBeforeParagraphChanged(int value);
    void SpaceAfterParagraphChanged(int value);

public slots:
    void OnAligmentToggled(int id);

private:
    void BuildForm(QWidget* content);
    void ForceReport(QSpinBox* box, int value);

    QSpinBox* m_pLineSpacing = nullptr;
    QSpinBox* m_pLetterSpacing = nullptr;
    QSpinBox* m_pHStretch = nullptr;
    QSpinBox* m_pVStretch = nullptr;
    QToolButton* m_pLeftAlignedTextToolButton = nullptr;
    QToolButton* m_pCenterAlignedTextToolButton = nullptr;
    QToolButton* m_pRightAlignedTextToolButton = nullptr;
    QButtonGroup* m_pAlignmentTextButtonGroup = nullptr;
    CustomSpinBox* m_pLeftIndentSpinBox = nullptr;
    CustomSpinBox* m_pRightIndentSpinBox = nullptr;
    CustomSpinBox* m_pFirstLineLeftIndentSpinBox = nullptr;
    CustomSpinBox* m_pSpaceBeforeParagraphSpinBox = nullptr;
    CustomSpinBox* m_pSpaceAfterParagraphSpinBox = nullptr;
    QList<QMetaObject::Connection> m_paragraphLinks;
};
