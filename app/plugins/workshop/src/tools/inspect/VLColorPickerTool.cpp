/*
 * Samples the document colour under the pointer and passes it to the read-outs, the magnifier and
 * the application's foreground or background colour. SampleAt turns a scene position into a pixel
 * and an averaged colour; hovering only shows that result, while a left press or drag also sets a
 * colour through PickAt. The bar holds the size and mode that sampling reads, so nothing is
 * sampled before Initialize has created it. View, selection and mode changes lead to
 * PointMagnifier, which acts only when the wanted document or layer differs from the one last
 * shown.
 */
#include "VLColorPickerTool.h"

#include "KTColorInfoHelper.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "KTWidget.h"
#include "VLColorPickerToolbar.h"
#include "VLColorWidget.h"
#include "VLDocumentView.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"
#include "VLToolBoxGroups.h"
#include "VLToolGroupManager.h"
#include "VLDiagnostics.h"
#include "VLZoomPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPixmap>

#include <cmath>

namespace {

// OnAltFromBrush does nothing unless the explicitly chosen tool has this id.
const char kBrushToolId[] = "{00000000-0000-0000-0000-000000000005}";

} // namespace

VLColorPickerTool::VLColorPickerTool()
    : VLUserInteractionTool(QStringLiteral("{B0000000-0000-0000-0000-000000000014}"), QStringLiteral("Color picker"),
                            QString(), 1)
{
    // The key connections last as long as the tool, whether or not it is active, so both handlers
    // test the state themselves. Without a hook the tool still works, but not through Alt.
    if (KestAppKeyHook* hook = KestAppKeyHook::instance()) {
        connect(hook, &KestAppKeyHook::KeyPressed, this, &VLColorPickerTool::OnAltFromBrush);
        connect(hook, &KestAppKeyHook::KeyReleased, this, &VLColorPickerTool::OnAltReleased);
    }
}

void VLColorPickerTool::OnAltFromBrush(int key)
{
    VLActivateAction* action = GetActivateAction();
    if (key != Qt::Key_Alt || !action || IsActive() || !GetDocumentView())
        return;
    if (VLToolGroupManager::GetExplicitToolUID() != QLatin1String(kBrushToolId) || action->IsChecked())
        return;
    // Only the implicit state is set; the action stays unchecked, and PickAt relies on that to
    // tell a held Alt from a chosen picker.
    action->SetImplicitChecked(true);
    if (!action->IsImplicitlyChecked())
        VL_LOG(QStringLiteral("Error to activate."));
}

void VLColorPickerTool::OnAltReleased(int key)
{
    VLActivateAction* action = GetActivateAction();
    // A picker the user has chosen stays in effect when Alt goes up. The brush and the view are
    // not tested again, so the implicit state also ends if either changed while the key was down.
    if (key != Qt::Key_Alt || !action || action->IsChecked() || !action->IsImplicitlyChecked())
        return;
    action->SetImplicitChecked(false);
}

VLColorPickerTool::~VLColorPickerTool()
{
    for (const QMetaObject::Connection& link : m_viewLinks)
        disconnect(link);
    // The size actions and their group are children of the menu and go with it.
    delete m_menu;
    delete m_bar;
}

void VLColorPickerTool::Initialize()
{
    VLUserInteractionTool::Initialize();
    m_bar = new VLColorPickerToolbar(nullptr);
    m_bar->setWindowTitle(tr("Color picker toolbar"));
    m_bar->SetSize(PointSample);
    m_bar->SetMode(AllLayers);
    connect(m_bar, &VLColorPickerToolbar::ModeChanged, this, [this](int) { PointMagnifier(); });
    m_panel = new VLZoomPanel;
    m_panel->setWindowTitle(tr("Color picker"));
    m_panel->SetZoomValue(2);
    RegisterToolUI(m_bar, m_panel);
    // Comes after the bar is set up, because the menu takes its initially checked size from the
    // bar.
    BuildSampleMenu();
    VLToolBoxGroups::Bind(
        VLToolBoxGroups::PickerGroup, VLToolBoxGroups::ColorPickerMember, GetActivateAction(), tr("Color picker tool"),
        VLIconHelper::DisabledIcon(QStringLiteral("theme:picker.png")));
}

void VLColorPickerTool::BuildSampleMenu()
{
    m_menu = new QMenu;
    auto* group = new QActionGroup(m_menu);
    group->setExclusive(true);
    const QString texts[] = {tr("Point sample"), tr("3x3 average"), tr("5x5 average"), tr("7x7 average")};
    for (int size = PointSample; size <= Average7; ++size) {
        QAction* action = m_menu->addAction(texts[size]);
        action->setCheckable(true);
        group->addAction(action);
        // The exclusive group also unchecks the previous action, which emits toggled(false); only
        // the newly checked one may set the size.
        connect(action, &QAction::toggled, this, [this, size](bool checked) {
            if (checked)
                ChooseSampleSize(size);
        });
        m_sizeActions << action;
    }
    m_sizeActions.at(m_bar ? qBound(0, m_bar->GetSize(), 3) : 0)->setChecked(true);
    LinkBarSize();
}

void VLColorPickerTool::LinkBarSize()
{
    if (m_bar)
        m_barSizeLink = connect(m_bar, &VLColorPickerToolbar::SizeChanged, this, &VLColorPickerTool::OnBarSizeChanged);
}

void VLColorPickerTool::OnBarSizeChanged(int size)
{
    // Checking an action that is already checked emits nothing, so a size the menu already shows
    // goes no further.
    if (size >= 0 && size < m_sizeActions.size())
        m_sizeActions.at(size)->setChecked(true);
}

void VLColorPickerTool::ChooseSampleSize(int size)
{
    if (!m_bar)
        return;
    disconnect(m_barSizeLink);
    m_bar->SetSize(size);
    LinkBarSize();
}

QString VLColorPickerTool::GetModeName() const
{
    return QStringLiteral("Picker");
}

void VLColorPickerTool::OnActivationChanged(bool active)
{
    LinkView(active ? GetDocumentView() : nullptr);
}

void VLColorPickerTool::OnViewAttached(VLDocumentView* view)
{
    LinkView(IsActive() ? view : nullptr);
}

void VLColorPickerTool::OnViewDetached(VLDocumentView*)
{
    LinkView(nullptr);
}

void VLColorPickerTool::LinkView(VLDocumentView* view)
{
    // The old links go first, so repeated activation or attachment never leaves two connections to
    // one view. A null view just unlinks, and the magnifier is brought up to date in either case.
    for (const QMetaObject::Connection& link : m_viewLinks)
        disconnect(link);
    m_viewLinks.clear();
    if (view) {
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            m_viewLinks << connect(selection, &QItemSelectionModel::selectionChanged, this,
                                   [this](const QItemSelection&, const QItemSelection&) { PointMagnifier(); });
        KTDocumentModel* model = view->GetModel();
        if (KTDocumentInterface* document = model ? model->GetDocument() : nullptr)
            m_viewLinks << connect(document, &KTDocumentInterface::StyleStateChanged, this,
                                   &VLColorPickerTool::OnStyleStateChanged);
    }
    PointMagnifier();
}

void VLColorPickerTool::PointMagnifier()
{
    if (!m_panel)
        return;
    KTDocumentInterface* document = IsActive() && m_bar ? GetDocument() : nullptr;
    int layer = 0;
    // Layer 0 stands for the composite in AllLayers mode. In CurrentLayer mode a negative index
    // means there is no layer to show, which is treated like having no document.
    if (document && m_bar->GetMode() == CurrentLayer) {
        layer = GetCurrentLayerIndex();
        if (layer < 0)
            document = nullptr;
    }
    // The -1 matters when the shown document has been destroyed: m_magnified is then null and
    // equals the null document, but a remembered layer such as 2 still differs from -1, so the
    // panel gets cleared.
    if (!document)
        layer = -1;
    if (document == m_magnified && layer == m_magnifiedLayer)
        return;
    // The magnifier keeps its layer when given its own document again, so
    // another layer of the same document is shown through none.
    if (document && document == m_magnified)
        m_panel->SetDocument(nullptr);
    m_magnified = document;
    m_magnifiedLayer = layer;
    if (document)
        m_panel->SetDocument(document, uint(layer));
    else
        m_panel->SetDocument(nullptr);
}

void VLColorPickerTool::OnStyleStateChanged(bool)
{
    VLDocumentView* view = GetDocumentView();
    if (!view || !IsActive())
        return;
    QWidget* viewport = view->viewport();
    // A style change samples again only while the pointer is over the viewport, and only refreshes
    // the read-outs; the chosen colours stay as they are.
    if (viewport && viewport->rect().contains(viewport->mapFromGlobal(QCursor::pos())))
        ShowSample(SampleAt(PointerScenePos()));
}

void VLColorPickerTool::LoadSettings()
{
    if (!m_bar)
        return;
    // Stored values are clamped to the enum ranges, so a size of 7 loads as 3, the 7x7 average.
    m_bar->SetSize(qBound(0, ReadIntSetting(QStringLiteral("ColorPickerTool/Size"), PointSample), 3));
    m_bar->SetMode(qBound(0, ReadIntSetting(QStringLiteral("ColorPickerTool/Mode"), AllLayers), 1));
    const bool active = VLApplication::GetUserValue(QStringLiteral("ColorPickerTool/Active"), false).toBool();
    // Done last, so that a picker activated here already has its stored size and mode.
    if (VLActivateAction* action = GetActivateAction())
        action->SetChecked(active);
}

void VLColorPickerTool::SaveSettings()
{
    if (!m_bar)
        return;
    VLActivateAction* action = GetActivateAction();
    // A picker in effect only through a held Alt is unchecked and is therefore saved as inactive.
    VLApplication::SetUserValue(QStringLiteral("ColorPickerTool/Active"), bool(action && action->IsChecked()));
    VLApplication::SetUserValue(QStringLiteral("ColorPickerTool/Size"), m_bar->GetSize());
    VLApplication::SetUserValue(QStringLiteral("ColorPickerTool/Mode"), m_bar->GetMode());
}

void VLColorPickerTool::UpdateCursor(const QPointF&)
{
    if (VLDocumentView* view = GetDocumentView())
        view->SetOverrideCursor(QCursor(
            QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:picker_cursor.png"))), 2, 14));
}

QString VLColorPickerTool::OpacityText(int alpha)
{
    // Integer division rounds down: 128 gives 12800 / 255 = 50, and 254 gives 99, so only full
    // opacity reads 100%.
    return QStringLiteral("%1%").arg(qBound(0, alpha, 255) * 100 / 255);
}

KTDocumentInterface* VLColorPickerTool::GetDocument() const
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

// Plain truncation would put -0.5 into column 0; the shift makes it -1.499 and so column -1, which
// SampleAt rejects as outside the document.
int VLColorPickerTool::PixelOf(double coordinate)
{
    // Truncation toward zero, shifted for negatives: -0.0005 is column 0,
    // -1.0005 column -1.
    return int(coordinate >= 0.0 ? std::trunc(coordinate) : std::trunc(coordinate - 0.999));
}

QPoint VLColorPickerTool::PixelOf(const QPointF& point)
{
    return QPoint(PixelOf(point.x()), PixelOf(point.y()));
}

QPointF VLColorPickerTool::PixelCentre(const QPoint& pixel)
{
    const auto centre = [](int n) { return n >= 0 ? n + 0.5 : n - 0.5; };
    return QPointF(centre(pixel.x()), centre(pixel.y()));
}

VLColorPickerTool::Sample VLColorPickerTool::SampleAt(const QPointF& scenePos) const
{
    Sample sample;
    KTDocumentInterface* document = GetDocument();
    if (!document || !m_bar)
        return sample;
    double ratio = VLPixelRatioRound::GetPixelRatio();
    // Written as a negation so that NaN falls back to 1 as well as zero and negative ratios.
    if (!(ratio > 0.0))
        ratio = 1.0;
    // Scene units become document pixels through the ratio: at ratio 2, scene x 10.3 gives 20.6
    // and so column 20. The pixel is filled in even when it proves to be outside, so callers must
    // check inside before using it.
    sample.pixel = QPoint(PixelOf(scenePos.x() * ratio), PixelOf(scenePos.y() * ratio));
    if (!QRect(QPoint(0, 0), document->GetDocumentSize()).contains(sample.pixel))
        return sample;
    int layer = 0;
    if (m_bar->GetMode() == CurrentLayer) {
        layer = GetCurrentLayerIndex();
        if (layer < 0)
            return sample;
    }
    sample.inside = true;
    // Taken only after the layer index is known to be non-negative, since the cast would turn -1
    // into a huge index. The lock covers the averaging below.
    KTDocumentLayerLockerForRead lock(document, uint(layer));
    const QColor colour =
        KTColorInfoHelper::AverageColor(document, uint(layer), sample.pixel, qBound(0, m_bar->GetSize(), 3));
    // A fully transparent result leaves the colour invalid while inside stays true, so the
    // position is still shown but PickAt sets nothing.
    if (colour.isValid() && colour.alpha() > 0)
        sample.color = colour;
    return sample;
}

void VLColorPickerTool::ShowSample(const Sample& sample)
{
    if (!m_bar)
        return;
    const bool position = sample.inside;
    const bool colour = sample.color.isValid();
    m_bar->SetX(position ? QString::number(sample.pixel.x()) : QString());
    m_bar->SetY(position ? QString::number(sample.pixel.y()) : QString());
    m_bar->SetRed(colour ? QString::number(sample.color.red()) : QString());
    m_bar->SetGreen(colour ? QString::number(sample.color.green()) : QString());
    m_bar->SetBlue(colour ? QString::number(sample.color.blue()) : QString());
    m_bar->SetOpacity(colour ? OpacityText(sample.color.alpha()) : QString());
    m_bar->SetColor(colour ? QColor(sample.color.red(), sample.color.green(), sample.color.blue())
                           : QColor(Qt::transparent));
    // Off the document the magnifier keeps its last position instead of following the pointer.
    if (m_panel && position)
        m_panel->SetLookPosition(sample.pixel);
}

void VLColorPickerTool::PickAt(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    const Sample sample = SampleAt(scenePos);
    ShowSample(sample);
    if (!sample.color.isValid())
        return;
    // The alpha is dropped: a half-transparent red is picked as the same red at full opacity.
    const QColor opaque(sample.color.red(), sample.color.green(), sample.color.blue());
    if (VLApplication* application = VLApplication::GetInstance())
        application->SetRecentPicker(opaque);
    // The comparisons are exact, so Shift, Control or a combination such as Alt+Shift updates the
    // recent colour only.
    if (modifiers == Qt::NoModifier) {
        if (PanelPicksBackground())
            VLApplication::SetBackground(opaque);
        else
            VLApplication::SetForeground(opaque);
    } else if (modifiers == Qt::AltModifier) {
        // The background only when the picker was chosen; through Alt from
        // the brush it is the brush's foreground that is picked.
        const VLActivateAction* action = GetActivateAction();
        if (action && action->IsChecked())
            VLApplication::SetBackground(opaque);
        else
            VLApplication::SetForeground(opaque);
    }
}

bool VLColorPickerTool::PanelPicksBackground()
{
    VLApplication* application = VLApplication::GetInstance();
    KTWidget* panel = application ? application->GetColorPickerPanel() : nullptr;
    auto* colours = panel ? qobject_cast<VLColorWidget*>(panel->GetContent()) : nullptr;
    // A missing application, panel or colour widget counts as false, which sends the pick to the
    // foreground.
    return colours && colours->GetBackgroundFlag();
}

Qt::KeyboardModifiers VLColorPickerTool::HeldModifiers()
{
    // Other modifiers, such as the keypad flag, are masked out; otherwise they would defeat the
    // exact comparisons in PickAt.
    return KestAppKeyHook::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void VLColorPickerTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                                     const Tablet::TabletProperties&)
{
    // The menu needs the right button alone; a right press during a left drag neither opens it nor
    // picks.
    if (button == Qt::RightButton && buttons == Qt::RightButton) {
        VLDocumentView* view = GetDocumentView();
        if (m_menu && view)
            m_menu->popup(view->viewport()->mapToGlobal(view->mapFromScene(pos)));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    PickAt(pos, HeldModifiers());
}

void VLColorPickerTool::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons buttons,
                                    const Tablet::TabletProperties&)
{
    // Each move with the left button down picks again, so the colour follows the drag; other moves
    // only update the read-outs and the magnifier.
    if (buttons & Qt::LeftButton)
        PickAt(pos, HeldModifiers());
    else
        ShowSample(SampleAt(pos));
}
