#include "VLFilePreview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QSemaphore>
#include <QThreadPool>

struct VLFilePreview::Task
{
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
    if (m_running)
        m_running->done.acquire();
}

void VLFilePreview::Show(const QString& path)
{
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
    m_running = task;
    VLFilePreview* pane = this;
    const VLFileDialog::PreviewSource source = m_source;
    QThreadPool::globalInstance()->start([task, source, path, pane] {
        QImage image;
        try {
            image = source(path);
        } catch (...) {
            image = QImage();
        }
        QMetaObject::invokeMethod(pane, [pane, path, image] { pane->Finished(path, image); }, Qt::QueuedConnection);
        task->done.release();
    });
}

void VLFilePreview::Finished(const QString& path, const QImage& image)
{
    if (m_running)
        m_running->done.acquire();
    m_running.reset();
    if (path == m_wanted) {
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
