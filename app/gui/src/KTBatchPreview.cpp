/*
 * Shows a picture as the batch output settings and the enabled effects of a style would make it,
 * and makes a small thumbnail beside it. A file name starts a load task on the global thread pool;
 * its result becomes m_source and m_clean, from which an update task makes the shown image and the
 * thumbnail. Of each kind of task one at most runs per widget: a request made meanwhile sets a
 * pending flag, and the finished handler starts one more run with the values of that moment. The
 * tasks work on captured copies, and their results come back through the signals of the future
 * watchers.
 */
#include "KTBatchPreview.h"

#include <KTStyleProxy.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLApplication.h>
#include <VLConvertImage.h>
#include <VLImageFileManager.h>
#include <VLImageFileReader.h>
#include <VLStringHelper.h>
#include <VLUID.h>

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QResizeEvent>
#include <QThreadPool>
#include <QtConcurrentRun>

namespace {

// The bound in pixels for either side of a picture loaded from a file, which limits the work of
// the updates that follow. A picture handed to SetPicture is not bound by it.
constexpr int kLargestSide = 2000;
// A box to fit into, not the final size: the aspect ratio is kept, so a 2000 x 1000 picture gives
// a 114 x 57 thumbnail.
const QSize kThumbnailSize(114, 90);

// Both members are replaced together under the lock in Defaults(), so the thumbnail belongs to the
// picture beside it.
struct DefaultPictures
{
    QSharedPointer<QImage> image;
    QSharedPointer<QImage> thumbnail;
};

// Made by the first preview that finds the theme's picture, shared by all. A
// preview made before the theme's pictures are reachable gets empty ones and
// the next preview tries again, so one early preview does not leave the
// picture missing for the rest of the run.
DefaultPictures Defaults()
{
    static QMutex lock;
    static DefaultPictures pictures;
    const QMutexLocker locker(&lock);
    // The pointer is null on the first call; a null image behind it means that the last attempt
    // found no picture.
    if (!pictures.image || pictures.image->isNull()) {
        QImage image(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:defaultbatchpreview.png")));
        image.setDevicePixelRatio(1.0);
        // The pointer is set even when the image is null, so callers may dereference it without a
        // test.
        pictures.image = QSharedPointer<QImage>(new QImage(image));
        pictures.thumbnail = QSharedPointer<QImage>(new QImage(
            image.isNull() ? QImage() : image.scaled(kThumbnailSize, Qt::KeepAspectRatio, Qt::FastTransformation)));
    }
    // The caller gets copies of the two pointers; a later retry replaces the static pair and
    // leaves the images already handed out alone.
    return pictures;
}

// A reader of the file manager's pool, given back when the holder goes.
class PooledReader
{
public:
    explicit PooledReader(const QString& suffix)
        : m_manager(VLImageFileManager::GetInstance())
        , m_reader(m_manager ? m_manager->AcquireReader(suffix) : nullptr)
    {
    }
    ~PooledReader()
    {
        // A null reader means that there was no manager or that it gave none, so there is nothing
        // to hand back. A reader that is set implies a manager that is set.
        if (m_reader)
            m_manager->ReleaseAcquiredReader(m_reader);
    }
    // A copy would hand the same reader back twice.
    PooledReader(const PooledReader&) = delete;
    PooledReader& operator=(const PooledReader&) = delete;
    VLImageFileReader* Get() const { return m_reader; }

private:
    // Must stay declared before m_reader: members are initialised in the order of declaration, and
    // m_reader is acquired through this one.
    VLImageFileManager* m_manager;
    VLImageFileReader* m_reader;
};

// A background picture file as read; empty when it is missing, not a
// regular file, has no reader or is read with a status other than 0.
VLImage<KTRGBA32i, 128, 128> ReadBackground(const QString& file)
{
    const QFileInfo info(file);
    // exists() is true for a folder as well, hence the second test.
    if (!QFile::exists(file) || !info.isFile())
        return {};
    // Lower case, so that "PHOTO.JPG" asks for the reader of "jpg".
    const PooledReader reader(info.suffix().toLower());
    if (!reader.Get())
        return {};
    VLImage<KTRGBA32i, 128, 128> read = reader.Get()->ReadImage(file, false, nullptr);
    // The status is kept in the reader, so it is asked for while the holder still has it; once
    // given back, the reader may serve another file.
    if (reader.Get()->GetStatus() != VLImageFileReader::StatusOk)
        return {};
    return read;
}

} // namespace

// ---- the load task ---------------------------------------------------------------

KTBatchPreview::LoadResult KTBatchPreview::LoadInputContent::Read(VLImageFileReader* reader,
                                                                  const QString& fileName)
{
    // Three outcomes reach OnLoadReadyAt: a null pointer (no file or no reader) is replaced by the
    // default picture, a pointer to a null image (a failed read) is kept as an empty picture, and
    // otherwise it is the fitted picture.
    LoadResult result;
    if (!reader)
        return result;
    reader->GetImageSize(fileName);
    const VLImage<KTRGBA32i, 128, 128> read = reader->ReadImage(fileName, false, nullptr);
    // A failed read is an unreadable file: the empty picture, kept. The
    // picture's size is that of the image read.
    if (reader->GetStatus() != VLImageFileReader::StatusOk || read.IsEmpty()) {
        result.image = QSharedPointer<QImage>(new QImage());
        return result;
    }
    // The readers deliver straight alpha.
    const QImage picture = ConvertImage(read).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Each side is cut to the limit on its own and the scaling below keeps the ratio: 3000 x 1500
    // gives a bound of 2000 x 1500 and a picture of 2000 x 1000. A picture within the limit equals
    // its bound and is never enlarged.
    const QSize bound(std::min(picture.width(), kLargestSide), std::min(picture.height(), kLargestSide));
    const QImage fitted = picture.size() == bound
        ? picture
        : picture.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.image = QSharedPointer<QImage>(new QImage(fitted));
    // The size after fitting, 2000 x 1000 in the example above.
    result.size = fitted.size();
    return result;
}

KTBatchPreview::LoadResult KTBatchPreview::LoadInputContent::operator()(const QString& fileName) const
{
    // An empty name ends here too, which is how a cleared selection leads back to the default
    // picture.
    if (!QFileInfo::exists(fileName))
        return LoadResult();
    const PooledReader reader(QFileInfo(fileName).suffix().toLower());
    return Read(reader.Get(), fileName);
}

// ---- the update task ---------------------------------------------------------------

void KTBatchPreview::ApplyTransformation::ApplyEffects(QImage& picture, const QSize& size, int pass) const
{
    VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance();
    if (!manager || picture.isNull())
        return;
    // effects and data run in parallel: entry i of one belongs to entry i of the other, as
    // CollectEffects fills them. The order is that of the style's rows, and each effect works on
    // the result of the one before.
    for (int i = 0; i < effects.size(); ++i) {
        VLAdjustment* adjustment = manager->GetAdjustment(effects[i]);
        if (!adjustment)
            continue;
        const QString id = adjustment->GetID();
        // Signs and watermarks belong to pass 1, other effects to pass 0. The caller can so put
        // the transformation between the passes and keep the marks on top of the finished picture.
        const bool mark = id == VLUID::ADJ_SIGN || id == VLUID::ADJ_WATERMARK;
        if (mark != (pass == 1) || !(adjustment->GetFlags() & VLAdjustment::MayBeEffect))
            continue;
        const QString session = adjustment->CreateSession();
        // Refused data costs this one effect; the session is released on this path as well, and
        // the loop goes on.
        if (!adjustment->SetSessionBlob(session, data.value(i))) {
            qDebug("[%s:%d] %s", __FILE__, __LINE__, "Effect data refused.");
            adjustment->ReleaseSession(session);
            continue;
        }
        // The picture may be a reduced copy, while size is that of the output picture, so the two
        // can differ. After an error the next effect continues with the picture as it stands.
        if (!adjustment->Process(session, &picture, picture.rect(), size))
            qDebug("[%s:%d] %s", __FILE__, __LINE__, "Adjustment error.");
        adjustment->ReleaseSession(session);
    }
}

QBrush KTBatchPreview::ApplyTransformation::MakePatternBrush(int index, const QPoint& offset, double f)
{
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return ::MakePatternBrush(QImage(VLApplication::GetPatternFile(index)), offset, f);
}

QImage KTBatchPreview::ApplyTransformation::LoadBackgroundImage(const QString& file, const QSize& size)
{
    return StretchBackgroundImage(ReadBackground(file), size);
}

// Runs on a pool thread. The first image of the result is the one to show, the second the
// thumbnail; each stays null when the picture it is made from is null.
KTBatchPreview::Images KTBatchPreview::ApplyTransformation::operator()(QSharedPointer<QImage> source,
                                                                       QSize widgetSize,
                                                                       KTOutputTransformation transformation,
                                                                       KTOutputCrop crop,
                                                                       KTOutputImageSize imageSize) const
{
    Images result;
    if (source) {
        QImage picture = ::ApplyImageSize(*source, imageSize, 1.0);
        // Taken before the picture is reduced to the widget, because the effects and the
        // composition are told the output's size.
        QSize outputSize = picture.size();
        if (picture.width() > widgetSize.width() || picture.height() > widgetSize.height())
            picture = picture.scaled(widgetSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The scale of the preview against the output: an output of 2000 x 1000 in a 500 x 500
        // widget is shown as 500 x 250, so k is 0.25. An output without width gets 1.0 instead of
        // a division by zero.
        const double k = outputSize.width() > 0 ? double(picture.width()) / outputSize.width() : 1.0;
        picture = ::ApplyCrop(picture, crop, k);
        // With no transformation to come between them, both passes run one after the other on the
        // cropped picture.
        if (!transformation.enabled) {
            QImage preview = picture.copy();
            ApplyEffects(preview, outputSize, 0);
            ApplyEffects(preview, outputSize, 1);
            result.first = QSharedPointer<QImage>(new QImage(preview));
        } else {
            picture.setDevicePixelRatio(1.0);
            ApplyEffects(picture, outputSize, 0);
            // Only the picture the background type paints is loaded.
            KTOutputBackdrop backdrop;
            // At an opacity of 0.0 neither a pattern nor a file is loaded, which spares a read on
            // each update.
            if (transformation.backgroundOpacity != 0.0 && transformation.backgroundType == 1)
                backdrop.pattern = QImage(VLApplication::GetPatternFile(transformation.backgroundPattern));
            if (transformation.backgroundOpacity != 0.0 && transformation.backgroundType == 2)
                backdrop.background = ReadBackground(transformation.backgroundImage);
            QImage canvas = ::ComposeTransformation(picture, outputSize, widgetSize, transformation, backdrop);
            ApplyEffects(canvas, outputSize, 1);
            result.first = QSharedPointer<QImage>(new QImage(canvas));
        }
    }
    // The thumbnail shows the effects alone: it is made from the clean picture, without the
    // output's size, crop or transformation.
    if (clean) {
        QImage thumbnail = clean->scaled(kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ApplyEffects(thumbnail, thumbnail.size(), 0);
        ApplyEffects(thumbnail, thumbnail.size(), 1);
        result.second = QSharedPointer<QImage>(new QImage(thumbnail));
    }
    return result;
}

// ---- the widget ---------------------------------------------------------------------

KTBatchPreview::KTBatchPreview(QWidget* parent)
    : QWidget(parent)
    , m_source(Defaults().image)
    , m_clean(Defaults().thumbnail)
{
    // Registered so that queued connections can carry the shared pointer as a signal argument.
    qRegisterMetaType<QSharedPointer<QImage>>("QSharedPointer<QImage>");
    // A future reports its result before it reports that it has finished, so the ReadyAt handler
    // runs first and the Finished handler may then start the pending run.
    connect(&m_loadWatcher, &QFutureWatcherBase::resultReadyAt, this, &KTBatchPreview::OnLoadReadyAt);
    connect(&m_loadWatcher, &QFutureWatcherBase::finished, this, &KTBatchPreview::OnLoadFinished);
    connect(&m_updateWatcher, &QFutureWatcherBase::resultReadyAt, this, &KTBatchPreview::OnUpdateReadyAt);
    connect(&m_updateWatcher, &QFutureWatcherBase::finished, this, &KTBatchPreview::OnUpdateFinished);
}

KTBatchPreview::~KTBatchPreview()
{
    // A running task works on its own copies but reads the file readers and
    // the registered effects, which may go right after this view (at the end
    // of the program, the plug-ins with them): it is waited for, its result
    // dropped.
    m_loadWatcher.disconnect(this);
    m_updateWatcher.disconnect(this);
    // With the handlers disconnected, a pending request is dropped and no new task starts during
    // the wait.
    m_loadWatcher.waitForFinished();
    m_updateWatcher.waitForFinished();
}

bool KTBatchPreview::IsBusy() const
{
    // There is no idle gap between a load and the update it causes: OnLoadReadyAt asks for the
    // update while m_loadRunning is still set.
    return m_loadRunning || m_loadPending || m_updateRunning || m_updatePending;
}

QSharedPointer<QImage> KTBatchPreview::GetDefaultImage()
{
    return Defaults().image;
}

QSharedPointer<QImage> KTBatchPreview::GetDefaultThumbnail()
{
    return Defaults().thumbnail;
}

QSharedPointer<QImage> KTBatchPreview::GetShownImage() const
{
    // Null until the first update has delivered or the proxy has sent an image of its own.
    return m_shown;
}

QSharedPointer<QImage> KTBatchPreview::GetThumbnail() const
{
    return m_thumbnail;
}

void KTBatchPreview::SetLoaderForTesting(std::function<LoadResult(const QString&)> loader)
{
    m_loader = std::move(loader);
}

void KTBatchPreview::SetTaskStartHook(std::function<void()> hook)
{
    // Called on the worker thread at the start of load and update tasks alike. The hook is copied
    // when a task is started, so a task already under way keeps the former one.
    m_taskHook = std::move(hook);
}

void KTBatchPreview::SetInputFile(const QString& fileName)
{
    if (fileName == m_inputFile)
        return;
    m_inputFile = fileName;
    // Only the newest name is kept: if "b" and then "c" are set while "a" loads, "b" is never
    // read.
    if (m_loadRunning) {
        m_loadPending = true;
        return;
    }
    StartLoad();
}

void KTBatchPreview::SetPicture(const QImage& picture)
{
    if (picture.isNull()) {
        m_source = Defaults().image;
        m_clean = Defaults().thumbnail;
    } else {
        // Both pointers share one image, which works because the tasks read through them and
        // change copies.
        m_source = m_clean = QSharedPointer<QImage>::create(picture);
    }
    emit PreviewHasLoaded(*m_source);
    UpdatePreview();
}

void KTBatchPreview::StartLoad()
{
    m_loadRunning = true;
    // Copied into locals so that the worker never reads a member that the widget may change
    // meanwhile.
    const std::function<LoadResult(const QString&)> loader = m_loader;
    const std::function<void()> hook = m_taskHook;
    const QString name = m_inputFile;
    m_loadWatcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [loader, hook, name]() {
        if (hook)
            hook();
        return loader ? loader(name) : LoadInputContent()(name);
    }));
}

void KTBatchPreview::OnLoadReadyAt(int i)
{
    const LoadResult result = m_loadWatcher.resultAt(i);
    // A result is taken even if another name has been set since; the pending load then replaces
    // it.
    m_source = m_clean = result.image;
    if (!m_source) {
        m_source = Defaults().image;
        m_clean = Defaults().thumbnail;
    }
    emit PreviewHasLoaded(*m_source);
    UpdatePreview();
}

void KTBatchPreview::OnLoadFinished()
{
    m_loadRunning = false;
    if (m_loadPending) {
        m_loadPending = false;
        StartLoad();
    }
}

void KTBatchPreview::SetCrop(const KTBatchOutputSettings::Crop& crop)
{
    if (crop != m_crop) {
        m_crop = crop;
        UpdatePreview();
    }
}

void KTBatchPreview::SetImageSize(const KTBatchOutputSettings::ImageSize& imageSize)
{
    if (imageSize != m_imageSize) {
        m_imageSize = imageSize;
        UpdatePreview();
    }
}

void KTBatchPreview::SetTransformation(const KTBatchOutputSettings::Transformation& transformation)
{
    if (transformation == m_transformation)
        return;
    // While the transformation is off before and after, its other values cannot alter the picture,
    // so they are stored without an update. Switching it on or off, or editing it while on, does
    // need one.
    const bool update = m_transformation.state || transformation.state;
    m_transformation = transformation;
    if (update)
        UpdatePreview();
}

void KTBatchPreview::SetStyleProxy(KTStyleProxy* proxy)
{
    if (proxy == m_proxy)
        return;
    // The old proxy's connections go before the pointer changes. A null proxy is allowed and means
    // a preview without effects.
    DisconnectStyleProxy();
    m_proxy = proxy;
    ConnectStyleProxy();
    UpdatePreview();
}

void KTBatchPreview::ConnectStyleProxy()
{
    // A list that is not empty means that the proxy is connected already; connecting again would
    // run each handler twice per signal.
    if (!m_proxy || !m_proxyConnections.isEmpty())
        return;
    m_proxyConnections = {
        connect(m_proxy, &QObject::destroyed, this, &KTBatchPreview::OnProxyDestroyed),
        connect(m_proxy, &KTStyleProxy::ModelChanged, this, &KTBatchPreview::OnModelChanged),
        connect(m_proxy, &KTStyleProxy::ImageReady, this, &KTBatchPreview::OnStyledImageReady),
    };
}

void KTBatchPreview::DisconnectStyleProxy()
{
    for (const QMetaObject::Connection& connection : m_proxyConnections)
        disconnect(connection);
    m_proxyConnections.clear();
}

void KTBatchPreview::CollectEffects(QStringList& effects, QList<QByteArray>& data) const
{
    if (!m_proxy)
        return;
    // The model is read here, before the task starts, so the worker never touches it. Disabled
    // rows are left out of both lists, which keeps their indexes in step.
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        if (!m_proxy->IsEnabled(index))
            continue;
        effects.append(m_proxy->GetEffectUID(index));
        data.append(m_proxy->GetSessionData(index));
    }
}

void KTBatchPreview::UpdatePreview()
{
    // A burst of changes during one run leads to a single further run, which takes the values as
    // they are when it starts.
    if (m_updateRunning) {
        m_updatePending = true;
        return;
    }
    StartUpdate();
}

void KTBatchPreview::StartUpdate()
{
    // Cleared here because the values are gathered just below; a change made later sets it again.
    m_updatePending = false;
    m_updateRunning = true;
    ApplyTransformation functor;
    CollectEffects(functor.effects, functor.data);
    functor.clean = m_clean;
    const std::function<void()> hook = m_taskHook;
    const QSharedPointer<QImage> source = m_source;
    const QSize widgetSize = size();
    const KTOutputTransformation transformation = KTBatchOutputSettings::ToOutput(m_transformation);
    const KTOutputCrop crop = KTBatchOutputSettings::ToOutput(m_crop);
    const KTOutputImageSize imageSize = KTBatchOutputSettings::ToOutput(m_imageSize);
    // The body names local copies only, so the widget itself is not captured.
    m_updateWatcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [=]() {
        if (hook)
            hook();
        return functor(source, widgetSize, transformation, crop, imageSize);
    }));
}

void KTBatchPreview::OnUpdateReadyAt(int i)
{
    const Images result = m_updateWatcher.resultAt(i);
    m_shown = result.first;
    m_thumbnail = result.second;
    // There is no thumbnail without a clean picture, and then no signal is sent.
    if (m_thumbnail)
        emit ContentUpdated(m_thumbnail);
    update();
}

void KTBatchPreview::OnUpdateFinished()
{
    m_updateRunning = false;
    if (m_updatePending)
        StartUpdate();
}

void KTBatchPreview::ShowDefaultPreview()
{
    // No update is started here: the listeners get the default pictures directly, the thumbnail
    // without effects, and the shown image stays until the next update.
    m_source = Defaults().image;
    m_clean = Defaults().thumbnail;
    emit PreviewHasLoaded(*m_source);
    emit DefaultContentUpdated(m_clean);
}

void KTBatchPreview::OnProxyDestroyed()
{
    // The signal comes from the QObject destructor, when the proxy part is already gone. Qt drops
    // the connections itself, so the list is merely cleared and the proxy is not called.
    m_proxy = nullptr;
    m_proxyConnections.clear();
    UpdatePreview();
}

void KTBatchPreview::OnModelChanged()
{
    UpdatePreview();
}

void KTBatchPreview::OnStyledImageReady(QSharedPointer<QImage> image)
{
    // Replaces the shown image alone, until the next update delivers; the thumbnail stays as it
    // is.
    m_shown = image;
    update();
}

void KTBatchPreview::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    // Centred: a 300 pixel wide image in a 500 pixel wide widget starts at x = 100. An image still
    // larger than a shrunken widget gets a negative offset, -50 for 300 in 200, and is cut evenly
    // on both sides.
    painter.drawImage(QPoint(int(width() * 0.5 - m_shown->width() * 0.5), int(height() * 0.5 - m_shown->height() * 0.5)),
                      *m_shown);
}

void KTBatchPreview::resizeEvent(QResizeEvent* event)
{
    // The picture is fitted to the widget's size, so a new size needs a new run; the many events
    // of a drag are merged by the pending flag.
    UpdatePreview();
    QWidget::resizeEvent(event);
}
