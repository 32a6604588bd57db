/*
 * Shows a magnified view of a document with controls for zoom and grid type. The zoom slider is
 * the hub: the number box and the camera view each exchange changes with it, not with one another.
 * The setters for zoom and grid type go through the controls, so the signals carry the change to
 * the camera, while the look position and the document are handed to it directly.
 */
#include "VLZoomPanel.h"

#include <CameraView.h>
#include <KTCommonComboBox.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {

const int kMagnifierMinimumHeight = 120;

QString ZoomPanelText(const char* text)
{
    return QCoreApplication::translate("ZoomPanel", text);
}

} // namespace

VLZoomPanel::VLZoomPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZoomPanel"));
    resize(303, 140);
    setWindowTitle(ZoomPanelText("Zoom tool"));
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* inner = new QGridLayout;
    inner->setObjectName(QStringLiteral("gridLayout"));
    inner->setHorizontalSpacing(6);
    inner->setVerticalSpacing(9);

    auto* zoomLabel = new QLabel(ZoomPanelText("Zoom value:"), this);
    zoomLabel->setObjectName(QStringLiteral("m_pZoomLbl"));
    zoomLabel->setStyleSheet(QStringLiteral("padding:0px;"));
    m_pZoom = new VLSlider(Qt::Horizontal, this);
    m_pZoom->setObjectName(QStringLiteral("m_pZoom"));
    // Slider and number box need the same range, or one would clamp a value that the other
    // accepts. Setting it also moves both from their default 0 to 1, so they agree before they are
    // connected.
    m_pZoom->setRange(1, 32);
    m_pZoom->setFocusPolicy(Qt::WheelFocus);
    m_pZoomSpn = new VLSpinBox(this);
    m_pZoomSpn->setObjectName(QStringLiteral("m_pZoomSpn"));
    m_pZoomSpn->setRange(1, 32);
    m_pZoomSpn->setSuffix(QStringLiteral(" : 1"));
    m_pZoomSpn->setFocusPolicy(Qt::ClickFocus);
    m_pZoomSpn->setReadOnly(false);
    m_pZoomSpn->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    inner->addWidget(zoomLabel, 0, 0);
    inner->addWidget(m_pZoom, 0, 1);
    inner->addWidget(m_pZoomSpn, 0, 2);

    auto* gridLabel = new QLabel(ZoomPanelText("Grid type:"), this);
    gridLabel->setObjectName(QStringLiteral("m_pGridTypeLbl"));
    gridLabel->setStyleSheet(QStringLiteral("padding:0px;"));
    m_pGridType = new KTCommonComboBox(this);
    m_pGridType->setObjectName(QStringLiteral("m_pGridType"));
    m_pGridType->setMinimumHeight(24);
    m_pGridType->setMaximumHeight(22);
    // The index of an entry is the number passed to CameraView::SetGridType, so the order must
    // match what that call expects.
    m_pGridType->addItems({ZoomPanelText("None"), ZoomPanelText("Standard"), ZoomPanelText("Lighten"),
                           ZoomPanelText("Darken")});
    inner->addWidget(gridLabel, 1, 0);
    inner->addWidget(m_pGridType, 1, 1, 1, 2);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("m_pCameraPreviewLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_pCamera = new CameraView(this);
    m_pCamera->setObjectName(QStringLiteral("m_pCamera"));
    // The magnifier has no size of its own to ask for: in the tool
    // properties dock, which gives its content no more than that asks for,
    // it came out 0 pixels high.
    m_pCamera->setMinimumHeight(kMagnifierMinimumHeight);
    // Lets the camera view take the height left over by the controls above it.
    m_pCamera->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* workArea = new QGridLayout(m_pCamera);
    workArea->setObjectName(QStringLiteral("m_pWorkAreaLayout"));
    workArea->setSpacing(0);
    workArea->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(inner, 0, 0);
    outer->addWidget(line, 1, 0);
    outer->addWidget(m_pCamera, 2, 0);

    // These links form loops that end because setValue() emits nothing when the value is
    // unchanged. Typing 8 moves the slider to 8, which sets the box to 8 again without a signal
    // and scales the camera. A scale of 40 reported by the camera is clamped to 32 by the slider.
    connect(m_pZoom, &QSlider::valueChanged, m_pZoomSpn, &QSpinBox::setValue);
    connect(m_pZoomSpn, qOverload<int>(&QSpinBox::valueChanged), m_pZoom, &QSlider::setValue);
    connect(m_pZoom, &QSlider::valueChanged, m_pCamera, qOverload<int>(&CameraView::SetScaleFactor));
    connect(m_pCamera, qOverload<int>(&CameraView::ScaleChanged), m_pZoom, &QSlider::setValue);
    connect(m_pGridType, qOverload<int>(&QComboBox::currentIndexChanged), m_pCamera,
            qOverload<int>(&CameraView::SetGridType));
    // The controls got their first values before the connections existed, so the camera has to be
    // given them explicitly.
    m_pCamera->SetGridType(m_pGridType->currentIndex());
    m_pCamera->SetScaleFactor(m_pZoom->value());
}

VLZoomPanel::~VLZoomPanel() = default;

int VLZoomPanel::GetZoomValue() const
{
    return m_pZoom->value();
}

int VLZoomPanel::GetGridType() const
{
    return m_pGridType->currentIndex();
}

// Values outside 1..32 are clamped by the slider, so 0 becomes 1. The number box and the camera
// follow through its signal, and setting the current value again does nothing.
void VLZoomPanel::SetZoomValue(int value)
{
    m_pZoom->setValue(value);
}

// Reaches the camera through the combo box's signal, so the index already selected sends nothing.
void VLZoomPanel::SetGridType(int type)
{
    m_pGridType->setCurrentIndex(type);
}

void VLZoomPanel::SetLookPosition(const QPoint& point)
{
    m_pCamera->SetLookPoint(point);
}

// Same as the overload below with source 0. The panel itself keeps no copy of the pointer.
void VLZoomPanel::SetDocument(KTDocumentInterface* document)
{
    m_pCamera->SetDocument(document, 0);
}

void VLZoomPanel::SetDocument(KTDocumentInterface* document, uint source)
{
    m_pCamera->SetDocument(document, source);
}
