#pragma once

// The option bar of the text tool: font family (the font list of
// VLFontFamilyList.h), size (1 to 300, nine presets), bold, italic and
// underline (style mask 1, 2, 4), anti-aliasing, the text colour, the warp
// dialog, the character and paragraph popup (VLTextSettingsMenuWidget) under
// its button, the paragraph alignment (ids 1 left, 2 centre, 3 right,
// mirrored with the popup's) and commit and cancel of a text edit.
//
// How the text tool drives it: it creates one bar without a parent, connects
// to the signals, hides commit and cancel (SetCommitVisible, SetCancelVisible)
// and disables warp and the popup (SetWarpEnabled,
// SetTextSettingsMenuEnabled) until a text layer is edited, pushes the
// edited text's values in through the setters and reads the getters when it
// makes or renders text. ReturnFocus() asks it to take the keyboard back: the
// family and size boxes take no focus, the size field only by click.
//
// - The bar keeps two values of its own, the colour and the warp
//   (VLTextDeformation); everything else lives in the controls.
// - The colour and warp dialogs preview live: every tried colour is
//   reported by ColorChanged and every warp change by DeformationCorrected;
//   a cancelled dialog restores the starting value and reports it again
//   when it had changed. An accepted warp ends with DeformationChanged.
// - Sizes typed into the size box and confirmed are appended after the nine
//   presets; the box keeps only the last of them.
// - AntialiasingChanged is declared for the tool and never emitted: the tool
//   reads IsAntialiasing.

#include "VLTextDeformation.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QWidget>

struct TextParagraphParams;
class KTCommonComboBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class VLTextSettingsMenuWidget;

class VLTextToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLTextToolbar(QWidget* parent = nullptr);
    ~VLTextToolbar() override;

    QString GetFontFamily() const;
    int GetFontSize() const;
    int GetFontStyle() const;
    QColor GetColor() const;
    bool IsAntialiasing() const;
    VLTextDeformation GetDeformation() const;
    void SetDeformation(const VLTextDeformation& deformation);

    int GetLineSpacing() const;
    int GetLetterSpacing() const;
    int GetHorizontalStretch() const;
    int GetVerticalStretch() const;
    TextParagraphParams GetParagraphParams() const;
    void SetLineSpacing(int value);
    void SetLetterSpacing(int value);
    void SetHorizontalStretch(int value);
    void SetVerticalStretch(int value);
    void SetParagraphParams(QList<int>& paragraphs, QList<TextParagraphParams>& params);

    // The popup, for placement checks and tests.
    VLTextSettingsMenuWidget* GetSettingsMenu() const { return m_pSettingsMenu; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void FontFamilyChanged(QString family);
    void FontSizeChanged(int size);
    void FontStyleChanged(int style);
    void ColorChanged(QColor color);
    void AntialiasingChanged(bool on);
    void DeformationCorrected();
    void DeformationChanged();
    void Commit();
    void Cancel();
    void ReturnFocus();
    void LineSpacingChanged(int value);
    void LetterSpacingChanged(int value);
    void HorizontalStretchChanged(int value);
    void VerticalStretchChanged(int value);
    void AlignmentModeChanged(int id);
    void LeftIndentChanged(int value);
    void RightIndentChanged(int value);
    void FirstLineLeftIndentChanged(int value);
    void SpaceBeforeParagraphChanged(int value);
    void SpaceAfterParagraphChanged(int value);

public slots:
    void SetFontFamily(QString family);
    void SetFontSize(int size);
    void SetFontStyle(int style);
    void SetColor(QColor color);
    void SetAntialiasing(bool on);
    void SetCommitVisible(bool visible);
    void SetCancelVisible(bool visible);
    void SetWarpEnabled(bool enabled);
    void SetTextSettingsMenuEnabled(bool enabled);

private slots:
    void OnAlignmentModeChanged(int id);
    void OnSizeEditFinished();
    void OnSizeTextChanged(QString text);
    void OnColor();
    void OnWarp();
    void OnDeformationChanged();
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnShowSettingsMenu(bool checked);

private:
    void BuildForm();
    void LoadSizes();
    void PaintSwatch(const QColor& color);
    void ConnectStyleButtons(bool connect);
    void ConnectAlignmentReport(bool connect);

    QLabel* m_pPicture = nullptr;
    QComboBox* fontCombo = nullptr;
    QToolButton* m_pBold = nullptr;
    QToolButton* m_pItalic = nullptr;
    QToolButton* m_pUnderline = nullptr;
    KTCommonComboBox* m_pFontSize = nullptr;
    QCheckBox* m_pAliasing = nullptr;
    QToolButton* m_pColor = nullptr;
    QToolButton* m_pWarp = nullptr;
    QToolButton* m_pToolButtonSettingsMenu = nullptr;
    QToolButton* m_pLeftAlignedTextToolButton = nullptr;
    QToolButton* m_pCenterAlignedTextToolButton = nullptr;
    QToolButton* m_pRightAlignedTextToolButton = nullptr;
    QToolButton* m_pCommit = nullptr;
    QToolButton* m_pCancel = nullptr;

    VLTextSettingsMenuWidget* m_pSettingsMenu = nullptr;
    VLTextDeformation m_deformation;
    QColor m_color = Qt::black;
    QButtonGroup* m_pAlignment = nullptr;
    QList<QMetaObject::Connection> m_styleLinks;
    QMetaObject::Connection m_alignmentReport;
};
