#pragma once

// The option bar of the move tool: a picture of the tool, "Show
// Transformation Controls", eight one-click align and distribute buttons and
// a toggle that drops down the alignment menu (VLMenuAlignmentWidget) with
// all fourteen and the "Align To:" choice. Every button only emits a signal;
// the move tool does the arithmetic and tells the bar through the five state
// operations which buttons make sense for the selected layers.
//
// The menu opens below the toggle, centred on the toggle's right edge less
// 12 pixels, and closes when it loses activation, unless the pointer is
// over the toggle (whose own click then closes it).

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QSpacerItem;
class QToolButton;
class VLMenuAlignmentWidget;

class VLMoveToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLMoveToolbar(QWidget* parent = nullptr);
    ~VLMoveToolbar() override;

    bool IsShowFrame() const;
    bool IsShowFrameEnabled() const;
    int GetAlignmentType() const;

    void DisableAllAlignment();
    void SetOneRowAlignment();
    void SetTwoRowsAlignment();
    void SetMultiPointsAlignment();
    void SetMultiRowsAlignment();

    void SetShowFrameVisibility(bool visible);
    void SetToolbarPicture(const QString& imageName);

    VLMenuAlignmentWidget* GetMenu() const;
    QToolButton* GetMenuButton() const;
    // A bar button by object name ("m_pLeftEdges", ...), or null.
    QToolButton* GetButton(const QString& objectName) const;

    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void ShowFrameChanged(bool checked);
    void RightAlignmentClicked();
    void LeftAlignmentClicked();
    void TopAlignmentClicked();
    void BottomAlignmentClicked();
    void HorizontalAlignmentClicked();
    void VerticalAlignmentClicked();
    void RightDistributeClicked();
    void LeftDistributeClicked();
    void TopDistributeClicked();
    void BottomDistributeClicked();
    void HorizontalDistributeClicked();
    void VerticalDistributeClicked();
    void HorizontalDistributeSpacingClicked();
    void VerticalDistributeSpacingClicked();
    void AlignmentTypeChanged();

public slots:
    void ShowFrame(bool checked);
    void EnableShowFrame(bool enabled);
    void ShowMenuAlignment(bool show);

private:
    void BuildForm();
    void SetAlignmentAndDistributeFlags(bool align, bool distribute);

    QLabel* m_pPicture = nullptr;
    QCheckBox* m_pShowFrame = nullptr;
    QFrame* m_pShowFrameSeparator = nullptr;
    QSpacerItem* m_pGapBeforeShowFrame = nullptr;
    QSpacerItem* m_pGapAfterShowFrame = nullptr;
    // Align left, vertical centres, right, top, horizontal centres, bottom;
    // then vertical and horizontal distribute spacing.
    QToolButton* m_pAlignButtons[6] = {};
    QToolButton* m_pSpacingButtons[2] = {};
    QToolButton* m_pToolButtonAlignment = nullptr;
    VLMenuAlignmentWidget* m_pMenu = nullptr;
};
