#pragma once

// The colour sampler (group I, place 1): lasting sample points of the
// document, kept by the document's colour-sample model and listed with their
// colours by the colour-sample panel. A left click on the document adds a
// sample at the pixel ("Add sample point"); a marker dragged moves it ("Move
// sample point"), dragged off the document removes it ("Remove sample
// point"); the bar's Clear removes them all ("Clear color samples") and its
// size sets the radius of every sample. A right click on a marker or a panel
// row offers "Delete sample", RGB and CMYK; the format and the radius are no
// history rows. The markers exist only while the tool is active; the panel
// keeps showing the samples.

#include "KTViewToolBase.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>

#include "ControlNode.h"
class KTColorSampleModel;
class KestCommandData;
class QAction;
#include "VLColorSamplePanel.h"
#include "VLColorSamplerToolbar.h"

class ColorSamplerPrivate : public KTViewToolBase
{
    Q_OBJECT

public:
    ColorSamplerPrivate();
    ~ColorSamplerPrivate() override;

    // The base's, then the action is bound into group I.
    void Initialize(QObject* parent, const QString& id) override;
    void SaveSettings() override;
    void LoadSettings() override;
    void OnEnter() override {}
    void OnLeave() override {}
    void OnMousePress(QGraphicsSceneMouseEvent* event) override;
    QWidget* GetToolWidget() const override;
    QWidget* GetToolBar() const override;
    KToolBoxButton* GetToolBoxButton() const override { return nullptr; }
    int GetToolBoxPosition() const override { return -1; }
    QWidget* CreateToolBar() override;
    KToolBoxButton* CreateToolBoxButton() override;
    QWidget* CreateToolWidget() override;
    QCursor GetCursor() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    static QString GetName();
    static QIcon GetIcon();

    VLColorSamplePanel* GetPanel() const { return m_panel; }
    VLColorSamplerToolbar* GetSamplerBar() const { return m_bar; }
    QMenu* GetSampleMenu() const { return m_menu; }
    const QList<QPointer<ControlNode>>& GetNodes() const { return m_nodes; }
    // Where the marker of a model point stands on the scene.
    static QPointF MarkerPosition(const QPoint& point);

public slots:
    void SampleInserted(int row);
    void SampleRemoved(int row);
    void SamplePosChanged(int row);
    void SampleColorChanged(int row);
    void SampleRadiusChanged(int radius);
    void ClearPoints();
    void NodePositionChanged(ControlNode* node, QPointF pos);
    void NodePressed(ControlNode* node);
    void NodeReleased(ControlNode* node);
    void OnSamplesPress(QPoint globalPos, int button);
    void OnSamplesRelease(QPoint globalPos, int button);
    void DeleteFromMenu();
    void RGBFromMenu();
    void CMYKFromMenu();

private slots:
    void ActivateSlot(bool active);
    void DocumentViewChangedSlot(IDocumentView* previous, IDocumentView* current);

private:
    KTColorSampleModel* Model() const;
    void Connect(KTColorSampleModel* model);
    void Disconnect(KTColorSampleModel* model);
    void Push(KestCommandData* data, const QString& text);
    void RemoveSample(int row);
    void RemoveNodes();
    void CreateNodes();
    void UpdateNodeColor(int row);
    void ShowSampleMenu(int row, const QPoint& globalPos);
    void SetFormatFromMenu(int format);
    bool InsideDocument(const QPoint& pixel) const;

    QPointer<VLColorSamplePanel> m_panel;
    QPointer<VLColorSamplerToolbar> m_bar;
    QPointer<QMenu> m_menu;
    QList<QAction*> m_menuActions;
    QSize m_documentSize;
    QPointF m_pressMarker; // the marker's scene position at the press
    QPoint m_pressPoint;   // and the sample's point then
    QList<QPointer<ControlNode>> m_nodes;
    int m_pressedRow = -1;
    int m_menuRow = -1;
};
