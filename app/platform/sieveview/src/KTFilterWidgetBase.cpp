/*
 * Builds the frame shared by the filter widgets and ties their controls to a preview engine. A
 * change of settings goes through UserParamsChanged or ParamsLoaded, which ask the derived class
 * for a fresh kernel through MakeKernel and restart the engine. The engine's signals come back as
 * the state of the progress bar and as ImageReady. The progress bar, the slider check box and the
 * buttons exist in the dialog form alone, so the handlers test their pointers for null.
 */
#include "KTFilterWidgetBase.h"

#include <VLDocumentView.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

KTFilterWidgetBase::KTFilterWidgetBase(Form form, QWidget* parent) : VLAdjustmentWidget(parent), m_form(form)
{
    auto* outer = new QVBoxLayout(this);
    m_controls = new QGridLayout;
    outer->addLayout(m_controls);
    if (m_form == DialogForm) {
        outer->setContentsMargins(12, 12, 12, 12);
        m_progress = new QProgressBar(this);
        m_progress->setObjectName(QStringLiteral("FILTERPROGRESS"));
        m_progress->setRange(0, 1);
        m_progress->setValue(1);
        m_progress->setTextVisible(false);
        m_progress->setMaximumHeight(6);
        outer->addWidget(m_progress);

        m_hideSlider = new QCheckBox(tr("Hide preview slider"), this);
        m_hideSlider->setObjectName(QStringLiteral("PreviewSplitter"));
        outer->addWidget(m_hideSlider);
        connect(m_hideSlider, &QCheckBox::toggled, this, &KTFilterWidgetBase::OnHidePreviewSlider);

        auto* buttons = new QHBoxLayout;
        auto* reset = new QPushButton(tr("Reset"), this);
        reset->setObjectName(QStringLiteral("RESET"));
        auto* ok = new QPushButton(tr("OK"), this);
        ok->setObjectName(QStringLiteral("OK"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(tr("Cancel"), this);
        cancel->setObjectName(QStringLiteral("CANCEL"));
        buttons->addWidget(reset);
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        outer->addLayout(buttons);
        // Reset() of the derived widgets shown here only loads defaults into the controls, so the
        // restart and the ValueChanged signal have to follow from here.
        connect(reset, &QPushButton::clicked, this, [this] {
            Reset();
            UserParamsChanged();
        });
        connect(ok, &QPushButton::clicked, this, &KTFilterWidgetBase::Ok);
        connect(cancel, &QPushButton::clicked, this, &KTFilterWidgetBase::Cancel);
    }
    connect(&m_engine, &KTPreviewEngine::ImageReady, this, &KTFilterWidgetBase::OnImageReady);
    connect(&m_engine, &KTPreviewEngine::Finished, this, &KTFilterWidgetBase::Finished);
    connect(&m_engine, &KTPreviewEngine::ProcessingStarted, this, &KTFilterWidgetBase::OnProcessingStarted);
}

KTFilterWidgetBase::~KTFilterWidgetBase() = default;

void KTFilterWidgetBase::SetImage(const VLImageRGBA32& image, const VLImageRGBA32* mask, const QPoint& maskOffset,
                                  const QRect& selectedArea)
{
    const bool withMask = mask && !mask->IsEmpty();
    m_hasSelection = withMask;
    // The kernel goes in before the source, so the run that SetSource schedules works with the
    // current settings. A mask that is null or empty counts as no selection.
    m_engine.SetKernel(MakeKernel());
    m_engine.SetSource(image, withMask ? mask : nullptr, maskOffset, selectedArea);
}

void KTFilterWidgetBase::SetImage(const VLImageRGBA32& image, const VLImageRGBA32* mask, const QPoint& maskOffset,
                                  const QRect& selectedArea, const QRect& bounds, const QPoint& layerPos,
                                  VLDocumentView* view)
{
    // Bounds and layer position come first because the inner SetImage calls MakeKernel, and a
    // kernel may capture them, as the shadow widgets do through CanvasInLayer().
    SetBoundExtending(bounds);
    SetLayerPos(layerPos);
    SetView(view);
    SetImage(image, mask, maskOffset, selectedArea);
}

void KTFilterWidgetBase::SetView(VLDocumentView* view)
{
    m_view = view;
    if (m_view && m_hideSlider)
        m_view->HideSplitter(m_hideSlider->isChecked());
}

bool KTFilterWidgetBase::WaitForProcessingFinished(bool cancel)
{
    // True means nothing is left to wait for; after false the end is reported by the Finished
    // signal.
    return m_engine.WaitForFinished(cancel);
}

void KTFilterWidgetBase::ClearData()
{
    m_engine.Clear();
}

void KTFilterWidgetBase::UserParamsChanged()
{
    emit AboutUserParamsChanged();
    m_engine.SetKernel(MakeKernel());
    m_engine.Restart();
    emit ValueChanged();
}

void KTFilterWidgetBase::ParamsLoaded()
{
    // Same restart as in UserParamsChanged but without its signals, so loading a record is not
    // taken for an edit by the user.
    m_engine.SetKernel(MakeKernel());
    m_engine.Restart();
}

void KTFilterWidgetBase::OnHidePreviewSlider(bool hide)
{
    if (m_view)
        m_view->HideSplitter(hide);
}

void KTFilterWidgetBase::OnProcessingStarted()
{
    // A range of 0 to 0 is Qt's busy indicator; OnImageReady puts back 0 to 1 with value 1, a full
    // bar at rest.
    if (m_progress)
        m_progress->setRange(0, 0);
}

void KTFilterWidgetBase::OnImageReady()
{
    if (m_progress) {
        m_progress->setRange(0, 1);
        m_progress->setValue(1);
    }
    emit ImageReady();
}

VLImageRGBA32 KTFilterWidget::GetProcessingResult() const
{
    KTPreviewEngine* engine = const_cast<KTFilterWidget*>(this)->GetEngine();
    // Until a first result exists the unfiltered source stands in for it.
    return engine->HasResult() ? engine->Result() : engine->Source();
}
