#pragma once

// The colour picker: a press or drag with the left button reads the pixel
// under the pointer (a point or the 3x3, 5x5 or 7x7 average of the bar) from
// the current layer or from the composite, shows it in the bar's read-outs
// and makes it the foreground colour (the background colour with Alt). A
// position off the sampled layer clears the read-outs; a fully transparent
// sample shows empty read-outs and sets nothing. No tool-box button of its
// own: it shares group I with the colour sampler. Never locks the document;
// the sampled layer is read-locked while its pixels are read. While active,
// the "Tool properties" dock shows a magnifier of the sampled source at the
// sampled pixel, a right click offers the sample sizes (kept in step with
// the bar's), and a change of the document's style state samples again
// under a still pointer.

#include "VLUserInteractionTool.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>

class KTDocumentInterface;
class QAction;
class QMenu;
class VLColorPickerToolbar;
class VLZoomPanel;

class VLColorPickerTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    // Sample sizes in the bar's order and the two sources.
    enum SampleSize { PointSample = 0, Average3, Average5, Average7 };
    enum SampleMode { CurrentLayer = 0, AllLayers = 1 };

    struct Sample
    {
        bool inside = false; // the pixel lies on the sampled layer
        QPoint pixel;
        QColor color;        // invalid when no pixel inside had any opacity
    };

    VLColorPickerTool();
    ~VLColorPickerTool() override;

    void Initialize() override;
    void SaveSettings() override;
    void LoadSettings() override;
    int GetToolBoxPosition() const override { return -1; }
    void UpdateCursor(const QPointF& scenePos) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnActivationChanged(bool active) override;
    void OnViewAttached(VLDocumentView* view) override;
    void OnViewDetached(VLDocumentView* view) override;
    QString GetModeName() const override;

    KTDocumentInterface* GetDocument() const;
    VLColorPickerToolbar* GetPickerBar() const { return m_bar; }
    VLZoomPanel* GetMagnifier() const { return m_panel; }
    QMenu* GetSampleMenu() const { return m_menu; }
    // The menu's sample sizes, in SampleSize order.
    const QList<QAction*>& GetSampleActions() const { return m_sizeActions; }

    // Reads the document at a scene position with the bar's size and mode.
    Sample SampleAt(const QPointF& scenePos) const;
    // Shows a sample in the read-outs and, when it has a colour, delivers
    // it, opaque: always as the recent-picker colour; with no modifier to the
    // background when the colour panel's background is active, else to the
    // foreground; with Alt alone to the background when the picker was
    // chosen, to the foreground when it is in effect through Alt from the
    // brush; with any other modifiers nowhere else.
    void PickAt(const QPointF& scenePos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // A document coordinate's pixel column or row.
    static int PixelOf(double coordinate);
    static QPoint PixelOf(const QPointF& point);
    // Where a marker of a pixel stands: its centre, n + 0.5 for n >= 0 and
    // n - 0.5 below.
    static QPointF PixelCentre(const QPoint& pixel);
    // The opacity read-out of an alpha value ("50%" for 128).
    static QString OpacityText(int alpha);

private slots:
    // Alt held over the brush tool makes the picker the tool in effect
    // until Alt is let go.
    void OnAltFromBrush(int key);
    void OnAltReleased(int key);
    // A layer style switched on or off changes the composite under a
    // pointer that has not moved.
    void OnStyleStateChanged(bool enabled);
    // The bar's size shown as the menu's checked size.
    void OnBarSizeChanged(int size);

private:
    static bool PanelPicksBackground();
    static Qt::KeyboardModifiers HeldModifiers();
    void ShowSample(const Sample& sample);
    void BuildSampleMenu();
    // The bar's size chosen in the menu, without the bar echoing it back.
    void ChooseSampleSize(int size);
    void LinkBarSize();
    // The view's layer selection and document followed while active.
    void LinkView(VLDocumentView* view);
    // The magnifier shows the sampled source: the composite, the current
    // layer, or nothing (inactive, no document, no single current layer).
    void PointMagnifier();

    VLColorPickerToolbar* m_bar = nullptr;
    VLZoomPanel* m_panel = nullptr;
    QMenu* m_menu = nullptr;
    QList<QAction*> m_sizeActions;
    QMetaObject::Connection m_barSizeLink;
    QList<QMetaObject::Connection> m_viewLinks;
    // What the magnifier shows (-1: nothing).
    QPointer<KTDocumentInterface> m_magnified;
    int m_magnifiedLayer = -1;
};
