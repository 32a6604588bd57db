#include "VLFilePreview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QSemaphore>
#include <QThreadPool>

struct VLFilePreview::Task
{
    QString path;
    VLFileDialog::PreviewStop stop;
    QSemaphore done;
};

VLFilePreview::VLFilePreview(VLFileDialog::PreviewSource source, QWidget* parent)
    : QLabel(parent)
    , m_source(std::move(source))
{
    setObjectName(QStringLiteral("FilePreview"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(Side + 8, Side + 8);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

VLFilePreview::~VLFilePreview()
{
    // The task posts its result to this object before it lets go; what it
    // posted goes with the object.
    if (m_running) {
        m_running->stop.Stop();
        m_running->done.acquire();
    }
}

void VLFilePreview::Show(const QString& path)
{
    // A file no longer wanted is not read to its end: a large one would
    // keep the next one, or the chooser's closing, waiting.
    if (m_running && m_running->path != path)
        m_running->stop.Stop();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_wanted.clear();
        m_shown.clear();
        clear();
        emit Updated(QString());
        return;
    }
    m_wanted = path;
    // What shows belongs to the file chosen before: it goes now, not when
    // this one's picture is ready.
    if (path != m_shown) {
        m_shown.clear();
        clear();
    }
    if (!m_running && m_source)
        Start(path);
}

void VLFilePreview::Start(const QString& path)
{
    auto task = std::make_shared<Task>();
    task->path = path;
    m_running = task;
    VLFilePreview* pane = this;
    const VLFileDialog::PreviewSource source = m_source;
    QThreadPool::globalInstance()->start([task, source, path, pane] {
        QImage image;
        try {
            image = source(path, task->stop);
        } catch (...) {
            image = QImage();
        }
        QMetaObject::invokeMethod(pane, [pane, path, image] { pane->Finished(path, image); }, Qt::QueuedConnection);
        task->done.release();
    });
}

void VLFilePreview::Finished(const QString& path, const QImage& image)
{
    bool stopped = false;
    if (m_running) {
        m_running->done.acquire();
        stopped = m_running->stop.IsStopped();
    }
    m_running.reset();
    // A stopped file's answer says nothing of it; chosen again, it is made
    // again.
    if (path == m_wanted && !stopped) {
        if (image.isNull()) {
            m_shown.clear();
            setText(QCoreApplication::translate("VLFileDialog", "No preview"));
        } else {
            m_shown = path;
            const QImage fitted = image.width() > Side || image.height() > Side
                ? image.scaled(Side, Side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : image;
            setPixmap(QPixmap::fromImage(fitted));
        }
        emit Updated(path);
    } else if (!m_wanted.isEmpty()) {
        Start(m_wanted);
    }
}
