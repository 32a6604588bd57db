#pragma once

// Shows one picture as the batch output would make it: resized, cropped,
// composed by the transformation settings and styled by the enabled effects
// of a followed style proxy, beside a small styled thumbnail (114 x 90) for
// style buttons. Loading and updating are two single-flight loops on the
// global pool: requests during a run merge into one further run that sees
// the newest state; the widget paints the last finished result.
//
// Decisions:
// - The shadow passes and every pool task started from inside the update
//   task wait the way VLParallelFor does (the waiting task runs queued work
//   itself), so a preview task waiting on a busy pool cannot starve it.
// - Adjustments are used from the update task while the GUI thread edits
//   other sessions of the same adjustment: each session lives under its
//   adjustment's own locks, which the adjustments keep.
// - A read that fails (status not 0) gives the empty picture, which is kept;
//   the picture's size is that of the image read, whatever the reader's size
//   query said.

#include "KTImagePointerMetaType.h"

#include <KTBatchOutput.h>

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class KTStyleProxy;
class VLImageFileReader;

class KTBatchPreview : public QWidget
{
    Q_OBJECT

public:
    struct LoadResult
    {
        QSharedPointer<QImage> image;
        QSize size;
    };
    using Images = QPair<QSharedPointer<QImage>, QSharedPointer<QImage>>;

    // The update task: the enabled effects of the followed proxy and the
    // clean picture, copied into the task.
    struct ApplyTransformation
    {
        QStringList effects;
        QList<QByteArray> data;
        QSharedPointer<QImage> clean;

        Images operator()(QSharedPointer<QImage> source, QSize widgetSize, KTOutputTransformation transformation,
                          KTOutputCrop crop, KTOutputImageSize imageSize) const;
        // Pass 0 runs every effect but sign and watermark, pass 1 only those.
        void ApplyEffects(QImage& picture, const QSize& size, int pass) const;
        static QBrush MakePatternBrush(int index, const QPoint& offset, double f);
        static QImage LoadBackgroundImage(const QString& file, const QSize& size);
    };

    // The load task.
    struct LoadInputContent
    {
        LoadResult operator()(const QString& fileName) const;
        // The reading itself, with a reader at hand.
        static LoadResult Read(VLImageFileReader* reader, const QString& fileName);
    };

    explicit KTBatchPreview(QWidget* parent = nullptr);
    ~KTBatchPreview() override;

    void SetInputFile(const QString& fileName);
    // Shows the picture as a finished load of a file would (a null picture:
    // the default one). A load still running afterwards replaces it.
    void SetPicture(const QImage& picture);
    void SetCrop(const KTBatchOutputSettings::Crop& crop);
    void SetImageSize(const KTBatchOutputSettings::ImageSize& imageSize);
    void SetTransformation(const KTBatchOutputSettings::Transformation& transformation);
    void SetStyleProxy(KTStyleProxy* proxy);
    void ConnectStyleProxy();
    void DisconnectStyleProxy();
    void UpdatePreview();
    void ShowDefaultPreview();

    // What the widget paints and the last thumbnail (for tests and the
    // batch view).
    QSharedPointer<QImage> GetShownImage() const;
    QSharedPointer<QImage> GetThumbnail() const;

    // Whether a load or an update runs or waits.
    bool IsBusy() const;

    static QSharedPointer<QImage> GetDefaultImage();
    static QSharedPointer<QImage> GetDefaultThumbnail();

    // For tests: the load task's reading (instead of the file manager's
    // readers), and a call at the start of every task, on its thread.
    void SetLoaderForTesting(std::function<LoadResult(const QString&)> loader);
    void SetTaskStartHook(std::function<void()> hook);

signals:
    void PreviewHasLoaded(QImage image);
    void ContentUpdated(QSharedPointer<QImage> thumbnail);
    void DefaultContentUpdated(QSharedPointer<QImage> thumbnail);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnUpdateReadyAt(int i);
    void OnUpdateFinished();
    void OnLoadReadyAt(int i);
    void OnLoadFinished();
    void OnProxyDestroyed();
    void OnModelChanged();
    void OnStyledImageReady(QSharedPointer<QImage> image);

private:
    void StartLoad();
    void StartUpdate();
    void CollectEffects(QStringList& effects, QList<QByteArray>& data) const;

    QSharedPointer<QImage> m_source;
    QSharedPointer<QImage> m_clean;
    QSharedPointer<QImage> m_shown;
    QSharedPointer<QImage> m_thumbnail;
    QFutureWatcher<Images> m_updateWatcher;
    QFutureWatcher<LoadResult> m_loadWatcher;
    QString m_inputFile;
    bool m_updateRunning = false;
    bool m_updatePending = false;
    bool m_loadRunning = false;
    bool m_loadPending = false;
    KTStyleProxy* m_proxy = nullptr;
    QList<QMetaObject::Connection> m_proxyConnections;
    KTBatchOutputSettings::Transformation m_transformation;
    KTBatchOutputSettings::Crop m_crop;
    KTBatchOutputSettings::ImageSize m_imageSize;
    std::function<LoadResult(const QString&)> m_loader;
    std::function<void()> m_taskHook;
};
