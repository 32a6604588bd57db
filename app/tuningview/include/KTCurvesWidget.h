#pragma once

// The settings of Curves: a tone curve for each channel (0 the composite,
// 1 red, 2 green, 3 blue), drawn over the channel's histogram and edited on
// a 255 x 255 scene (a point (x, y) at scene (x, 255 - y)). A press on the
// curve inserts a point more than 4 from both neighbours and makes it
// current; a drag moves the current point within 4 of its neighbours; the
// end points move but are never removed; Delete and the delete buttons
// remove the current inner point. The input slider's two handles move the
// end points. The curve drawn is the curve applied: both come from the
// image library's spline.
//
// Records come from documents, undo files and imports: a point count beyond
// the bytes that follow fails the read before anything is reserved; reading
// and SetValue clamp the channel to 0..3 and the points to 0..255, sort them
// by input (equal inputs kept) and make a curve of fewer than two points the
// identity, so the widget never indexes outside its curves or their points.
//
// In dialog mode three exclusive picker buttons set the black, grey or white
// point of the red, green and blue curves from the average colour of a
// rectangle dragged on the document view (SetView): one pool job per picker,
// a drag while it runs queues one rerun over the newest rectangle. The
// rectangle is taken in canvas pixels and mapped to the source by
// SetSourceGeometry (the layer's offset, the source's scale).

#include "KTAdjustmentWidget.h"
#include "KTHistogramFeed.h"

#include <KTSharedImage.h>

#include <QDataStream>
#include <QFutureWatcher>
#include <QImage>
#include <QPainterPath>
#include <QVector>

class ControlNode;
class KestCustomSlider;
class KTCommonComboBox;
class QAction;
class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QGraphicsView;
class QKeyEvent;
class QLineEdit;
class QToolButton;
class HistogramWidget;

class KTCurvesWidget : public KTAdjustmentWidget, public KTHistogramFeed
{
    Q_OBJECT

public:
    struct Params
    {
        Params();
        qint32 channel = 0;
        QVector<QPoint> curves[4];

        // "VLCurves 1.00000", the channel, then per curve its point count
        // and points (x, y): 100 bytes by default, 8 more a point.
        bool Write(QDataStream& stream) const;
        // False (record untouched) for another text, a short stream or a
        // count beyond the bytes left; values read are brought within limits.
        bool Read(QDataStream& stream);
        void Clamp();
        bool operator==(const Params& other) const;
    };

    explicit KTCurvesWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTCurvesWidget() override;

    Params GetValue() const;
    // Takes the record (brought within limits) and shows its channel,
    // without a signal.
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    // The curve's path in scene terms: flat left of the first point and right
    // of the last, the spline's value (clamped) at every input between.
    static QPainterPath BuildSpline(const QVector<QPoint>& curve);

    enum Picker { BlackPicker = 0, GrayPicker = 1, WhitePicker = 2 };
    // The document view the pickers sample (null: none); unchecks them.
    void SetView(VLDocumentView* view) override;
    // Where the source lies on the canvas: its top-left in canvas pixels and
    // its scale (a reduced copy under dynamic resolution), so picks map from
    // canvas pixels to the source.
    void SetSourceGeometry(const QPoint& offset, double scale);
    // The average colour (64-bit sums, truncated, alpha 255) of the image's
    // pixels inside the rectangle, read through its rows, tiled or flat;
    // fallback for a rectangle empty or outside the image.
    static KTRGBA32i CalcAvgColor(const VLImageRGBA32& image, const QRect& rect, const KTRGBA32i& fallback);
    // The black, grey and white rules on curves 1 to 3 for a picked colour.
    static void ApplyPick(Params& params, int picker, const KTRGBA32i& color);
    QFutureWatcher<KTRGBA32i>* PickerWatcher(int picker) const;

    QGraphicsScene* GetCurveScene() const { return m_scene; }
    QGraphicsPathItem* GetCurveItem() const { return m_curveItem; }
    // The index of the current node, -1 for none.
    int CurrentNodeIndex() const;
    const QList<ControlNode*>& Nodes() const { return m_nodes; }

signals:
    void ValueChanged();
    void CurrentNodeChanged();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void OnSourceChanged();
    void OnChannelChanged(int index);
    void OnInputChanged(unsigned int index, int value);
    void OnNodePressed(ControlNode* node, Qt::MouseButton button);
    void OnNodeReleased(ControlNode* node, Qt::MouseButton button);
    void OnDeleteAction();
    void OnDeletePoint(bool checked);
    void OnCurrentNodeChanged();
    void OnSliderNodeReleased();
    void OnBlack(bool checked);
    void OnGray(bool checked);
    void OnWhite(bool checked);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void BuildForm();
    void BuildEditor();
    void Connect();
    void Disconnect();
    void SetChannel(int channel);
    void Announce();

    QVector<QPoint>& Curve() { return m_params.curves[m_params.channel]; }
    void RebuildCurve();
    void AddMesh();
    void MakeControls();
    void InsertNode(int index);
    bool InsertPoint(const QPoint& point);
    bool MovePoint(int index, const QPoint& point);
    void RemovePoint(int index);
    void SetCurrentNode(ControlNode* node);
    void ShowPoint(const QPoint& point);
    // A number typed into the Input (x) or Output (y) field moves the point
    // the fields show.
    void TakeTypedValue(QLineEdit* field);

    void SceneKeyPressEvent(QKeyEvent* event);
    void SceneFocusOut();
    void SceneMousePressEvent(QGraphicsSceneMouseEvent* event);
    void SceneMouseMoveEvent(QGraphicsSceneMouseEvent* event);

    QToolButton* PickerButton(int picker) const;
    void OnPicker(int picker, bool checked);
    void MousePressed(const QPoint& point, Qt::MouseButton button);
    void MouseReleased(const QPoint& point, Qt::MouseButton button);
    void StartPicking(int picker);
    void OnPickFinished(int picker);

    Params m_params;
    QList<QMetaObject::Connection> m_connections;

    QGraphicsScene* m_scene = nullptr;
    QGraphicsPathItem* m_curveItem = nullptr;
    QList<ControlNode*> m_nodes;
    ControlNode* m_current = nullptr;
    QAction* m_deleteAction = nullptr;

    struct PickerState
    {
        QRect rect;
        QFutureWatcher<KTRGBA32i>* watcher = nullptr;
        bool running = false;
        bool pending = false;
    };
    PickerState m_pickers[3];
    QPointer<VLDocumentView> m_view;
    bool m_pressed = false;
    QPoint m_pressPos;
    QPoint m_sourceOffset;
    double m_sourceScale = 1.0;

    KTCommonComboBox* m_channel = nullptr;
    QLineEdit* m_outputSpin = nullptr;
    QLineEdit* m_inputSpin = nullptr;
    // The point of the curve the fields show, -1 for none.
    int m_shownIndex = -1;
    QGraphicsView* m_curveView = nullptr;
    KestCustomSlider* m_inputSlider = nullptr;
    QToolButton* m_deletePoint1 = nullptr;
    QToolButton* m_deletePoint2 = nullptr;
    QToolButton* m_black = nullptr;
    QToolButton* m_gray = nullptr;
    QToolButton* m_white = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTCurvesWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTCurvesWidget::Params& params);
