/*
 * Builds the zoom tool's option bar and passes its button events on as the bar's own signals. The
 * two zoom direction buttons are a checkable, auto-exclusive pair; the getters read the direction
 * from their checked state and the setters write it there. The buttons for 1:1 and screen size are
 * plain clicks and start disabled until their setters enable them.
 */
#include "VLZoomToolbar.h"

#include "VLOptionBarForm.h"

namespace {

const char kZoomContext[] = "ZoomToolBar";

} // namespace

VLZoomToolbar::VLZoomToolbar(QWidget* parent) : QWidget(parent)
{
    using namespace VLOptionBarForm;
    QGridLayout* grid = BeginBar(this, "ZoomToolBar", kZoomContext, "Form", QSize(381, 40));
    auto wideGap = [] { return new QSpacerItem(13, 20, QSizePolicy::Fixed, QSizePolicy::Minimum); };
    m_pZoomIn = IconButton(this, "m_pZoomIn", "theme:zoom_in.png", kZoomContext, "Zoom in");
    m_pZoomOut = IconButton(this, "m_pZoomOut", "theme:zoom_out.png", kZoomContext, "Zoom out");
    for (QToolButton* button : {m_pZoomIn, m_pZoomOut}) {
        button->setIconSize(QSize(16, 16));
        button->setCheckable(true);
        button->setAutoExclusive(true);
    }
    // Checked before the signals are connected, so the starting choice emits no ZoomInChecked.
    m_pZoomIn->setChecked(true);
    m_pActualPixels =
        TextButton(this, "m_pActualPixels", kZoomContext, "Actual Pixels", "Zoom current window to 1:1", 80);
    m_pFitScreen =
        TextButton(this, "m_pFitScreen", kZoomContext, "Fit screen", "Zoom current window to screen size", 80);
    Row row(grid);
    row << Picture(this, QStringLiteral("theme:tool-bar-search.png")) << Separator(this, "frame_5") << wideGap()
        << m_pZoomIn << wideGap() << m_pZoomOut << wideGap() << Separator(this, "frame_7") << wideGap()
        << m_pActualPixels << wideGap() << m_pFitScreen << wideGap() << Separator(this, "frame_6")
        << new QSpacerItem(7, 13, QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(m_pActualPixels, &QToolButton::clicked, this, &VLZoomToolbar::ActualPixels);
    connect(m_pFitScreen, &QToolButton::clicked, this, &VLZoomToolbar::FitScreen);
    connect(m_pZoomIn, &QToolButton::toggled, this, &VLZoomToolbar::ZoomInChecked);
    connect(m_pZoomOut, &QToolButton::toggled, this, &VLZoomToolbar::ZoomOutChecked);
}

VLZoomToolbar::~VLZoomToolbar() = default;

bool VLZoomToolbar::IsZoomIn() const
{
    return m_pZoomIn->isChecked();
}

bool VLZoomToolbar::IsZoomOut() const
{
    return m_pZoomOut->isChecked();
}

void VLZoomToolbar::SetZoomIn(bool checked)
{
    // False on the checked button has no effect, because Qt does not let an auto-exclusive group
    // lose its checked button. SetZoomOut(true) is what leaves zoom in, and then both buttons
    // toggle.
    m_pZoomIn->setChecked(checked);
}

void VLZoomToolbar::SetZoomOut(bool checked)
{
    m_pZoomOut->setChecked(checked);
}

void VLZoomToolbar::SetActualPixelsEnabled(bool enabled)
{
    m_pActualPixels->setEnabled(enabled);
}

void VLZoomToolbar::SetFitScreenEnabled(bool enabled)
{
    m_pFitScreen->setEnabled(enabled);
}
