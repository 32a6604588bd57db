/*
 * Lays out a row of zoom, size and feedback controls and ties the zoom box to one document window
 * at a time. Button clicks leave as the bar's own signals, while zoom values pass directly between
 * the box and the window in both directions. ConnectDocument makes those links and shows the
 * document controls; DisconnectDocument needs the same window to undo them. The feedback window's
 * position is computed by a free function that works only on the rectangles it is handed.
 */
#include "ShortcutBar.h"

#include "KTDocumentInterface.h"
#include "VLApplication.h"
#include "ZoomSpinBox.h"
#include "KTDocumentModel.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

ShortcutBar::ShortcutBar(QWidget* parent)
    : QWidget(parent)
    , m_pZoom(new ZoomSpinBox(this))
    , m_pZoomIn(new QToolButton(this))
    , m_pZoomOut(new QToolButton(this))
    , m_pSize(new QPushButton(this))
    , m_pFeedback(new QPushButton(tr("Feedback"), this))
    , m_badge(QStringLiteral("theme:feedback-badge.png"))
{
    m_pZoom->setObjectName(QStringLiteral("ZoomScale"));
    m_pZoomIn->setObjectName(QStringLiteral("ZoomIn"));
    m_pZoomOut->setObjectName(QStringLiteral("ZoomOut"));
    m_pSize->setObjectName(QStringLiteral("Size"));
    m_pFeedback->setObjectName(QStringLiteral("Feedback"));

    m_pZoom->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pZoom->setSuffix(QStringLiteral("%"));
    // setValue is held to this range too, so a document scale below 5 % shows as 5.
    m_pZoom->setRange(5, 4000);
    // A typed zoom is one request when the field is left: tracking every
    // key would zoom to 15 % on the way to 150 %.
    m_pZoom->setKeyboardTracking(false);
    m_pZoom->setAlignment(Qt::AlignRight);
    m_pZoom->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pZoom);
    layout->addSpacing(2);
    layout->addWidget(m_pZoomIn);
    layout->addWidget(m_pZoomOut);
    layout->addSpacing(4);
    layout->addWidget(m_pSize);
    layout->addWidget(m_pFeedback);

    // Without a document only the feedback button shows; ConnectDocument brings these four back.
    m_pZoom->hide();
    m_pZoomIn->hide();
    m_pZoomOut->hide();
    m_pSize->hide();

    connect(m_pZoomIn, &QToolButton::clicked, this, &ShortcutBar::ZoomInClicked);
    connect(m_pZoomOut, &QToolButton::clicked, this, &ShortcutBar::ZoomOutClicked);
    connect(m_pSize, &QPushButton::clicked, this, &ShortcutBar::SizeClicked);
    connect(m_pFeedback, &QPushButton::clicked, this, &ShortcutBar::FeedbackClicked);

    // The badge is looked at only here, so a later change of the setting does not reach an
    // existing bar.
    if (VLApplication::GetUserValue(QStringLiteral("RateBadge"), false).toBool() && !m_badge.isNull()) {
        m_pFeedback->setIcon(QIcon(m_badge));
        m_pFeedback->setStyleSheet(QStringLiteral("padding: 0 4 0 4;"));
    } else {
        m_pFeedback->setStyleSheet(QStringLiteral("padding: 0 8 0 8;"));
    }
}

ShortcutBar::~ShortcutBar() = default;

// Call it once per window before DisconnectDocument: a second call would double the connections,
// and each zoom edit would then reach SetScale twice.
void ShortcutBar::ConnectDocument(VLDocumentWidget* window)
{
    if (!window)
        return;
    connect(m_pZoom, QOverload<int>::of(&QSpinBox::valueChanged), window, &VLDocumentWidget::SetScale);
    // setValue emits valueChanged only when the number differs, so a scale equal to the one shown
    // does not go back to the window.
    connect(window, &VLDocumentWidget::ScaleChanged, m_pZoom, &QSpinBox::setValue);
    connect(window, &VLDocumentWidget::SizeChanged, this, &ShortcutBar::OnSizeChanged);
    VLDocumentView* view = window->GetView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    // The connection reports later changes only, so the present size is filled in by hand.
    if (document)
        OnSizeChanged(document->GetDocumentSize());
    m_pZoomIn->show();
    m_pZoomOut->show();
    // Adding 0.5 before the cut to int rounds to the nearest percent: a scale of 0.667 gives 67.2
    // and shows 67.
    if (view)
        m_pZoom->setValue(int(view->GetScale() * 100.0 + 0.5));
    m_pZoom->show();
    m_pSize->show();
}

void ShortcutBar::DisconnectDocument(VLDocumentWidget* window)
{
    // A null window has no links to undo, but the controls are still hidden.
    if (window) {
        disconnect(m_pZoom, QOverload<int>::of(&QSpinBox::valueChanged), window, &VLDocumentWidget::SetScale);
        disconnect(window, &VLDocumentWidget::ScaleChanged, m_pZoom, &QSpinBox::setValue);
        disconnect(window, &VLDocumentWidget::SizeChanged, this, &ShortcutBar::OnSizeChanged);
    }
    m_pZoomIn->hide();
    m_pZoomOut->hide();
    m_pZoom->hide();
    m_pSize->hide();
}

void ShortcutBar::OnSizeChanged(QSize size)
{
    m_pSize->setText(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
}

// Gathers the geometry in global coordinates; without a screen the work area stays null, which the
// placement handles separately.
QPoint ShortcutBar::FeedbackWindowPosition(const QSize& size) const
{
    QRect button;
    if (m_pFeedback)
        button = QRect(m_pFeedback->mapToGlobal(QPoint(0, 0)), m_pFeedback->size());
    const QWidget* top = window();
    const QRect frame(top->mapToGlobal(QPoint(0, 0)), top->size());
    QRect workArea;
    if (const QScreen* screen = this->screen())
        workArea = screen->availableGeometry();
    return PlaceFeedbackWindow(size, button, m_pFeedback && m_pFeedback->isVisible(), frame, workArea);
}

QPoint PlaceFeedbackWindow(const QSize& size, const QRect& button, bool buttonShown, const QRect& window,
                           const QRect& workArea)
{
    // Right and bottom edges are the first pixels outside, as the desktop
    // counts them.
    const int windowRight = window.left() + window.width();
    QPoint p = button.isNull() ? QPoint(0, 0) : button.topLeft();
    // Leaves a gap of 20 pixels between the feedback window's right edge and the button's left
    // edge.
    p.rx() -= size.width() + 20;
    if (workArea.isNull())
        return QPoint(windowRight - (size.width() + 67), window.top() + 70);
    // The cap affects the position only, and it keeps the upper limits further down from falling
    // left of or above the work area's margins.
    const QSize capped(qMin(size.width(), workArea.width() - 67), qMin(size.height(), workArea.height() - 70));
    // With the button at x 200 and a width of 300, p.x is -120, off a work area starting at 0, so
    // the main window's top right corner serves as anchor instead.
    if (!workArea.contains(p) || !buttonShown || button.isNull() || !workArea.contains(button))
        p = QPoint(windowRight - (capped.width() + 67), window.top() + 70);
    // QRect::contains excludes the first pixel outside, so a window ending exactly on the work
    // area's edge goes on to the clamping.
    if (workArea.contains(p) && workArea.contains(p + QPoint(size.width(), size.height())))
        return p;
    const int workRight = workArea.left() + workArea.width();
    const int workBottom = workArea.top() + workArea.height();
    // The right limit is applied last and wins: in a work area 1920 wide from 0, a 400 wide window
    // at 1700 moves to 1920 - 67 - 400 = 1453.
    p.setX(qMin(workRight - 67 - capped.width(), qMax(p.x(), workArea.left())));
    p.setY(qMin(workBottom - capped.height(), qMax(p.y(), workArea.top() + 70)));
    return p;
}
