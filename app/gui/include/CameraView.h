#pragma once

// The magnifier: a magnified piece of a document around a look point (the
// pixels of one layer, index 0 being the composite with layer styles when
// they are on), colour-converted to the working RGB profile and filtered to
// the visible channels, over a checkerboard, with an optional pixel grid, a
// cross on the look pixel and the zoom text "%1 : 1". Without a document it
// shows a plain QImage the same way (image mode).
//
// Every picture is made on the global thread pool, one task at a time;
// requests that come while a task runs are merged into one rebuild after it,
// and most requests made while the widget is hidden wait for its next show.
//
// Scale factors that are not positive finite numbers and zoom steps of 0 or
// less are ignored (they would divide by zero, make the scale negative or
// ask for a checkerboard tile of gigabytes); the checkerboard tile is at most
// 256 x ratio pixels a side. Scale factors above the zoom range are still
// taken by SetScaleFactor.
//
// The picture has the widget's own density, also a fractional one: made at
// the whole part of 1.5 and stretched by the window system, its grid lines
// came out one and two screen pixels wide.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>

class CameraViewPrivate;
class KTColorTransformBase;
class KTDocumentInterface;

class CameraView : public QWidget
{
    Q_OBJECT

public:
    enum GridType {
        GridNone = 0,
        // Black 1-pixel lines.
        GridStandard = 1,
        // White lines of alpha 100, lightening.
        GridLighten = 2,
        // Black lines of alpha 100, darkening.
        GridDarken = 3,
    };

    // Task flags: bits 0-1 the grid type, bit 2 the cross.
    enum TaskFlag : unsigned {
        GridMask = 0x3,
        ShowCross = 0x4,
    };

    // Input of the document task, copied into it.
    struct ProcessData
    {
        QSize size;
        QPoint lookPoint;
        KTDocumentInterface* document = nullptr;
        double scale = 1.0;
        unsigned layerIndex = 0;
        unsigned flags = 0;
        double ratio = 1; // the widget's, fractional ones included
        const KTColorTransformBase* transform = nullptr;
        const QWidget* owner = nullptr;
    };

    // Input of the image task.
    struct QImageProcessData
    {
        QSize size;
        QPoint lookPoint;
        QImage image;
        double scale = 1.0;
        unsigned flags = 0;
        double ratio = 1; // the widget's, fractional ones included
        const QWidget* owner = nullptr;
    };

    // One task's picture (null when there is nothing to show) and where it
    // is drawn.
    struct ProcessNewPosResult
    {
        std::shared_ptr<QImage> image;
        QPoint position;
    };

    explicit CameraView(QWidget* parent = nullptr);
    ~CameraView() override;

    void SetDocument(KTDocumentInterface* document, unsigned layerIndex);
    void SetImage(const QImage& image);
    QImage GetImage() const;
    void SetScaleFactor(double scale);
    void SetScaleFactorRange(double minimum, double maximum);
    void SetZoomStep(double step);
    void ZoonIn();
    void ZoonOut();
    void SetGridType(GridType type);
    GridType GetGridType() const;
    void DisplayCursorPos(bool show);
    void DisplayCurrentZoom(bool show);
    void RebuildView();

    double GetScaleFactor() const;
    QPoint GetLookPoint() const;
    // What is magnified: the document (null for none) and its layer (0 the
    // composed image).
    KTDocumentInterface* GetDocument() const;
    unsigned GetLayerIndex() const;
    // The zoom text as drawn: "%1 : 1" with the scale truncated.
    QString GetZoomText() const;
    // The last picture a task delivered (null before and when it had none).
    QImage GetResultImage() const;
    QPixmap GetCheckerboardTile() const;

    static ProcessNewPosResult ProcessNewPos(ProcessData data);
    static ProcessNewPosResult ProcessNewPos(QImageProcessData data);
    static QTransform MakeImageTransform(const QSize& deviceSize, const QSize& imageSize, const QPoint& lookPoint,
                                         double scale);

public slots:
    void SetLookPoint(const QPoint& point);
    void SetScaleFactor(int scale);
    void SetGridType(int type);

signals:
    void ScaleChanged(double scaleFactor);
    void ScaleChanged(int scaleFactor);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void ProcessComplete(int index);
    void ProcessFinished();
    void OnAboutDocumentClose(KTDocumentInterface* document);
    void OnWorkingRGBIndex(int index);
    void OnChannelVisibility();

private:
    void RebuildWhenVisible();
    void Rebuild();
    void MakeNew();
    void UpdateColorTransform();
    void ChangeScale(double scale);
    void MakeTiledPixmap(int ratio);
    void DisconnectDocument();

    std::unique_ptr<CameraViewPrivate> d;
};
