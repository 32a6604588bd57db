#pragma once
// The magnifier panel of the zoom tool and the colour picker: the magnifier
// around a look point with its whole magnification (1 to 32) on a slider
// and a spin box, and the grid drawn over it. The panel keeps no state of
// its own: everything forwards to the form or to the magnifier.
#include <QWidget>

class CameraView;
class KTCommonComboBox;
class KTDocumentInterface;
class VLSlider;
class VLSpinBox;

class VLZoomPanel : public QWidget
{
    Q_OBJECT

public:
    explicit VLZoomPanel(QWidget* parent = nullptr);
    ~VLZoomPanel() override;

    int GetZoomValue() const;
    int GetGridType() const;

public slots:
    void SetZoomValue(int value);
    void SetGridType(int type);
    void SetLookPosition(const QPoint& point);
    void SetDocument(KTDocumentInterface* document);
    void SetDocument(KTDocumentInterface* document, uint source);

private:
    VLSlider* m_pZoom = nullptr;
    VLSpinBox* m_pZoomSpn = nullptr;
    KTCommonComboBox* m_pGridType = nullptr;
    CameraView* m_pCamera = nullptr;
};
