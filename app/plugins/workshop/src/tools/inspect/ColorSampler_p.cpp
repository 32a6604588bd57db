/*
 * Turns pointer, panel, menu and toolbar input into changes of the document's colour-sample model,
 * and shows that model as draggable markers on the scene. Adding, moving, removing and clearing
 * samples go through Push as undoable commands; the markers then follow the model's signals rather
 * than the input itself. The list m_nodes runs parallel to the model's rows, so a row number
 * serves for both, and markers have to be created in ascending row order from an empty list.
 * Connect and Disconnect tie the tool to one document's model at a time, on activation and when
 * the view changes. Radius and display format are written straight to the model and mark the
 * document as changed.
 */
#include "ColorSampler_p.h"

#include "ColorSamplesCommand.h"
#include "ColorSamplesCommandData.h"
#include "ControlNode.h"
#include "IDocumentView.h"
#include "KTColorSampleModel.h"
#include "KTDocumentInterface.h"
#include "KestUndoStack.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLColorPickerTool.h"
#include "VLColorSamplePanel.h"
#include "VLColorSamplerToolbar.h"
#include "VLDocumentView.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"
#include "VLToolBoxGroups.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QMenu>
#include <QPainterPath>
#include <QPixmap>

#include <vector>

namespace {

const char kSamplerHistoryIcon[] = "VLColorSampler:icon";

// Drawn around the origin, which is where the node's position puts the sample: a circle of radius
// 5, a dot one unit wide in the middle, and four ticks from 5 to 7, so the marker reaches 7 units
// to each side.
QPainterPath SamplerMarkerShape()
{
    QPainterPath shape;
    shape.addEllipse(QPointF(0, 0), 5, 5);
    shape.addRect(QRectF(-0.5, -0.5, 1, 1));
    const QLineF ticks[] = {{5, 0, 7, 0}, {-5, 0, -7, 0}, {0, -5, 0, -7}, {0, 5, 0, 7}};
    for (const QLineF& tick : ticks) {
        shape.moveTo(tick.p1());
        shape.lineTo(tick.p2());
    }
    return shape;
}

} // namespace

ColorSamplerPrivate::ColorSamplerPrivate() : KTViewToolBase(nullptr, 0)
{
    connect(this, &KTViewToolBase::OnActivate, this, &ColorSamplerPrivate::ActivateSlot);
    connect(this, &KTViewToolBase::OnDocumentViewChanged, this, &ColorSamplerPrivate::DocumentViewChangedSlot);
}

ColorSamplerPrivate::~ColorSamplerPrivate()
{
    // A scene that was destroyed earlier took its markers with it; the guarded pointers are null
    // then and deleting them does nothing. The menu has no parent, so it is deleted here as well.
    for (const QPointer<ControlNode>& node : qAsConst(m_nodes))
        delete node.data();
    m_nodes.clear();
    delete m_menu.data();
}

QString ColorSamplerPrivate::GetName()
{
    return tr("Color sampler tool");
}

QIcon ColorSamplerPrivate::GetIcon()
{
    return VLIconHelper::DisabledIcon(QStringLiteral("theme:sampler.png"));
}

void ColorSamplerPrivate::Initialize(QObject* parent, const QString& id)
{
    // Asked before the base runs: a repeated Initialize finds the action already there and does
    // not bind it to the group a second time.
    const bool first = GetActivateAction() == nullptr;
    KTViewToolBase::Initialize(parent, id);
    if (first)
        VLToolBoxGroups::Bind(VLToolBoxGroups::PickerGroup, VLToolBoxGroups::ColorSamplerMember, GetActivateAction(),
                              GetName(), GetIcon());
}

void ColorSamplerPrivate::SaveSettings()
{
    if (VLActivateAction* action = GetActivateAction())
        VLApplication::SetUserValue(QStringLiteral("ColorSamplerTool/Active"), action->IsChecked());
}

void ColorSamplerPrivate::LoadSettings()
{
    VLActivateAction* action = GetActivateAction();
    if (!action)
        return;
    // The stored state is set before the statistics connection below is made, so restoring the
    // tool at the first load is not reported as the user choosing it.
    action->SetChecked(VLApplication::GetUserValue(QStringLiteral("ColorSamplerTool/Active"), false).toBool());
    connect(action, &VLActivateAction::Toggled, this,
            [](bool checked) {
                if (checked)
                    VLApplication::SendStatisticsEvent(QStringLiteral("tool_color_picker"), 0,
                                                       {{QStringLiteral("type"), QStringLiteral("Sampler")}});
            },
            Qt::UniqueConnection);
}

QWidget* ColorSamplerPrivate::GetToolWidget() const
{
    return m_panel;
}

QWidget* ColorSamplerPrivate::GetToolBar() const
{
    return m_bar;
}

QWidget* ColorSamplerPrivate::CreateToolBar()
{
    m_bar = new VLColorSamplerToolbar;
    m_bar->setWindowTitle(tr("Color sampler toolbar"));
    // No marker exists yet. SampleInserted enables the button with the first one, and
    // SampleRemoved disables it again with the last.
    m_bar->SetClearEnabled(false);
    connect(m_bar.data(), &VLColorSamplerToolbar::Clear, this, &ColorSamplerPrivate::ClearPoints);
    connect(m_bar.data(), &VLColorSamplerToolbar::SizeChanged, this, &ColorSamplerPrivate::SampleRadiusChanged);
    return m_bar;
}

KToolBoxButton* ColorSamplerPrivate::CreateToolBoxButton()
{
    m_menu = new QMenu;
    // The order is fixed: 0 deletes, 1 is RGB, 2 is CMYK. The connections below and ShowSampleMenu
    // address the actions by these indexes.
    m_menuActions = {m_menu->addAction(tr("Delete sample")), m_menu->addAction(tr("RGB")),
                     m_menu->addAction(tr("CMYK"))};
    connect(m_menuActions[0], &QAction::triggered, this, &ColorSamplerPrivate::DeleteFromMenu);
    connect(m_menuActions[1], &QAction::triggered, this, &ColorSamplerPrivate::RGBFromMenu);
    connect(m_menuActions[2], &QAction::triggered, this, &ColorSamplerPrivate::CMYKFromMenu);
    // The icon is registered once under this key; Push gives the same key to its commands so that
    // the history can show it.
    KestCommand::SetIcon(QLatin1String(kSamplerHistoryIcon),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:sampler_24.png"))));
    return nullptr;
}

QWidget* ColorSamplerPrivate::CreateToolWidget()
{
    m_panel = new VLColorSamplePanel;
    m_panel->setWindowTitle(tr("Color sampler"));
    connect(m_panel.data(), &VLColorSamplePanel::MousePressed, this, &ColorSamplerPrivate::OnSamplesPress);
    connect(m_panel.data(), &VLColorSamplePanel::MouseReleased, this, &ColorSamplerPrivate::OnSamplesRelease);
    return m_panel;
}

QCursor ColorSamplerPrivate::GetCursor() const
{
    return QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:sampler_cursor.png"))), 8, 7);
}

// Goes from document pixels to canvas pixels, rounds to a whole one and takes its centre. Because
// of the rounding a marker's position can't be turned back into the exact sample point at ratios
// other than 1, which is why dragging works with differences.
QPointF ColorSamplerPrivate::MarkerPosition(const QPoint& point)
{
    return VLColorPickerTool::PixelCentre(VLPixelRatioRound::MapToCanvas(QPointF(point)).toPoint());
}

KTColorSampleModel* ColorSamplerPrivate::Model() const
{
    KTDocumentInterface* document = GetDocument();
    return document ? document->GetColorSamples() : nullptr;
}

// Both ActivateSlot and DocumentViewChangedSlot may connect the same model. Unique connections
// keep that harmless; a doubled SampleInserted would put two markers on one row and shift all
// later rows.
void ColorSamplerPrivate::Connect(KTColorSampleModel* model)
{
    if (!model)
        return;
    connect(model, &KTColorSampleModel::SampleInserted, this, &ColorSamplerPrivate::SampleInserted,
            Qt::UniqueConnection);
    connect(model, &KTColorSampleModel::SampleRemoved, this, &ColorSamplerPrivate::SampleRemoved,
            Qt::UniqueConnection);
    connect(model, &KTColorSampleModel::SamplePosChanged, this, &ColorSamplerPrivate::SamplePosChanged,
            Qt::UniqueConnection);
    connect(model, &KTColorSampleModel::SampleColorChanged, this, &ColorSamplerPrivate::SampleColorChanged,
            Qt::UniqueConnection);
}

void ColorSamplerPrivate::Disconnect(KTColorSampleModel* model)
{
    // With no signal and no slot named, this drops every connection from the model to this tool,
    // so a signal added in Connect needs no counterpart here.
    if (model)
        disconnect(model, nullptr, this, nullptr);
}

// The far edges are outside: in a document of 100 x 50 the pixel (99, 49) is inside, while (100,
// 0) and (0, 50) are not. Without a document nothing is inside.
bool ColorSamplerPrivate::InsideDocument(const QPoint& pixel) const
{
    KTDocumentInterface* document = GetDocument();
    return document && QRect(QPoint(0, 0), document->GetDocumentSize()).contains(pixel);
}

// Takes over data in either case: it is deleted when there is no document or history, and
// otherwise handed to the command. Callers must not use it afterwards, and they leave the change
// of the model to the command instead of making it themselves.
void ColorSamplerPrivate::Push(KestCommandData* data, const QString& text)
{
    KTDocumentInterface* document = GetDocument();
    KestUndoStack* stack = GetHistory();
    if (!document || !stack) {
        delete data;
        return;
    }
    auto* command = new ColorSamplesCommand(document);
    command->SetCommandData(data);
    command->setText(text);
    command->SetIcon(QLatin1String(kSamplerHistoryIcon));
    stack->push(command);
}

void ColorSamplerPrivate::OnMousePress(QGraphicsSceneMouseEvent* event)
{
    KTViewToolBase::OnMousePress(event);
    // Compares the whole set of held buttons, so a left press while another button is down adds
    // nothing.
    if (event->buttons() != Qt::LeftButton)
        return;
    const QPoint pixel = VLColorPickerTool::PixelOf(VLPixelRatioRound::MapFromCanvas(event->scenePos()));
    if (!InsideDocument(pixel))
        return;
    auto* data = new ColorSamplesCommandDataAdd;
    data->SetSamplePoint(pixel);
    Push(data, tr("Add sample point"));
}

bool ColorSamplerPrivate::eventFilter(QObject* watched, QEvent* event)
{
    IDocumentView* view = GetDocumentView();
    if (event->type() != QEvent::GraphicsSceneMousePress || !view || watched != GetScene() || !view->GetView())
        return KTViewToolBase::eventFilter(watched, event);
    auto* press = static_cast<QGraphicsSceneMouseEvent*>(event);
    const QPoint at = view->MapFromScene(press->scenePos());
    // Asks for the topmost item at the view position. With nothing there the press goes the base's
    // way, which leaves it to add a sample.
    QGraphicsItem* item = view->GetView()->itemAt(at);
    if (!item)
        return KTViewToolBase::eventFilter(watched, event);
    // Whatever lies under the press takes it: a marker is dragged, and no
    // sample is added beneath it.
    if (press->button() != Qt::RightButton)
        return false;
    if (item->type() != ControlNode::Type)
        return false;
    // The type check above is what makes this cast valid. A control node that isn't one of this
    // tool's markers gives -1, and its press is passed on untouched.
    const int row = m_nodes.indexOf(static_cast<ControlNode*>(static_cast<QGraphicsObject*>(item)));
    if (row < 0)
        return false;
    // The press is swallowed after the menu opens, so neither the marker nor the scene handles the
    // same right click again.
    ShowSampleMenu(row, view->MapToGlobal(at));
    return true;
}

void ColorSamplerPrivate::ActivateSlot(bool active)
{
    if (!active) {
        m_documentSize = QSize();
        // Only the markers and the connections go; the panel keeps its model and so goes on
        // listing the samples.
        RemoveNodes();
        Disconnect(Model());
        return;
    }
    if (KTColorSampleModel* model = Model()) {
        if (m_panel)
            m_panel->SetModel(model);
        Connect(model);
        CreateNodes();
    }
    m_documentSize = GetDocumentSize();
}

void ColorSamplerPrivate::DocumentViewChangedSlot(IDocumentView* previous, IDocumentView* current)
{
    m_documentSize = GetDocumentSize();
    if (!IsActive()) {
        if (m_bar)
            m_bar->SetClearEnabled(false);
        return;
    }
    // Emptied before the new model is attached: CreateNodes inserts by row number, and markers
    // left from the previous document would stand at the same indexes as the new ones.
    RemoveNodes();
    if (KTDocumentInterface* old = previous ? previous->GetDocument() : nullptr) {
        if (m_panel)
            m_panel->SetModel(nullptr);
        Disconnect(old->GetColorSamples());
    }
    if (KTDocumentInterface* now = current ? current->GetDocument() : nullptr) {
        if (m_panel)
            m_panel->SetModel(now->GetColorSamples());
        Connect(now->GetColorSamples());
    }
    CreateNodes();
}

void ColorSamplerPrivate::SampleInserted(int row)
{
    KTColorSampleModel* model = Model();
    QGraphicsScene* scene = GetScene();
    QPoint point;
    // A row equal to the number of markers is allowed and appends. With 2 markers, rows 0, 1 and 2
    // are accepted and 3 is refused, since it would leave a gap between list and model.
    if (!IsActive() || !GetDocumentView() || !model || !scene || row < 0 || row > m_nodes.size() ||
        !model->GetPoint(row, point))
        return;
    // The sample takes the radius chosen on the bar; a negative size counts as 0, and so does a
    // missing bar.
    model->SetSampleRadius(row, m_bar ? qMax(0, m_bar->GetSize()) : 0);
    auto* node = new ControlNode;
    scene->addItem(node);
    node->setPos(MarkerPosition(point));
    node->setShape(SamplerMarkerShape());
    node->useInverseColor(true);
    // The marker has to be in the list before its colour is set, because UpdateNodeColor looks it
    // up by row.
    m_nodes.insert(row, node);
    UpdateNodeColor(row);
    // Connected only once the marker stands in its place, so that the initial setPos is not taken
    // for a drag and written back to the model.
    connect(node, &ControlNode::positionChanged, this, &ColorSamplerPrivate::NodePositionChanged);
    connect(node, qOverload<ControlNode*>(&ControlNode::mousePressed), this, &ColorSamplerPrivate::NodePressed);
    connect(node, qOverload<ControlNode*>(&ControlNode::mouseReleased), this, &ColorSamplerPrivate::NodeReleased);
    if (m_bar)
        m_bar->SetClearEnabled(true);
}

void ColorSamplerPrivate::SampleRemoved(int row)
{
    if (!IsActive() || !GetDocumentView() || row < 0 || row >= m_nodes.size())
        return;
    // Taking the entry out moves the later markers down by one, as the model's rows do. An entry
    // whose node is already gone is still taken out, to keep the two in step.
    if (ControlNode* node = m_nodes.takeAt(row)) {
        if (node->scene())
            node->scene()->removeItem(node);
        // Deletion waits for the event loop because a marker dragged off the document can end up
        // here from within its own mouseReleased signal. Removing it from the scene first makes it
        // vanish at once.
        node->deleteLater();
    }
    if (m_nodes.isEmpty() && m_bar)
        m_bar->SetClearEnabled(false);
}

void ColorSamplerPrivate::SamplePosChanged(int row)
{
    KTColorSampleModel* model = Model();
    QPoint point;
    if (!IsActive() || !GetDocumentView() || !model || row < 0 || row >= m_nodes.size() ||
        !model->GetPoint(row, point))
        return;
    ControlNode* node = m_nodes.at(row);
    if (!node)
        return;
    // Cut off while the marker is placed: otherwise setPos would come back through
    // NodePositionChanged and write the point to the model again. During a drag this also settles
    // the marker on the pixel's centre.
    disconnect(node, &ControlNode::positionChanged, this, &ColorSamplerPrivate::NodePositionChanged);
    node->setPos(MarkerPosition(point));
    connect(node, &ControlNode::positionChanged, this, &ColorSamplerPrivate::NodePositionChanged);
}

void ColorSamplerPrivate::SampleColorChanged(int row)
{
    if (IsActive())
        UpdateNodeColor(row);
}

void ColorSamplerPrivate::UpdateNodeColor(int row)
{
    KTColorSampleModel* model = Model();
    QColor color;
    if (!model || row < 0 || row >= m_nodes.size() || !m_nodes.at(row) || !model->GetColor(row, color))
        return;
    color.setAlpha(255);
    // Light marker only where all three channels are below 100: (99, 99, 99) gets white, (99, 99,
    // 100) gets black, and so does a pure blue.
    if (color.red() < 100 && color.green() < 100 && color.blue() < 100)
        m_nodes.at(row)->setColor(Qt::white, Qt::lightGray);
    else
        m_nodes.at(row)->setColor(Qt::black, Qt::darkGray);
}

void ColorSamplerPrivate::SampleRadiusChanged(int radius)
{
    KTColorSampleModel* model = Model();
    if (!IsActive() || !GetDocumentView() || !model)
        return;
    bool changed = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        int before = 0;
        // Stays true once one row differs. With radii 0 and 3 and a new radius of 3, row 0 sets it
        // and the equal row 1 doesn't clear it. A row whose radius can't be read doesn't count as
        // changed.
        changed = (model->GetSampleRadius(row, before) && before != qMax(0, radius)) || changed;
        model->SetSampleRadius(row, qMax(0, radius));
    }
    // No undo step, yet the file keeps each sample's radius.
    if (changed)
        GetDocument()->MarkDirectChange();
}

void ColorSamplerPrivate::ClearPoints()
{
    KTColorSampleModel* model = Model();
    if (!GetDocumentView() || !GetDocument() || !model)
        return;
    // The points are collected before the push, while the model still has them, and travel with
    // the command in row order.
    std::vector<QPoint> points;
    for (int row = 0; row < model->rowCount(); ++row) {
        QPoint point;
        if (model->GetPoint(row, point))
            points.push_back(point);
    }
    auto* data = new ColorSamplesCommandDataClear;
    data->SetData(points);
    Push(data, tr("Clear color samples"));
    // Sweeps up whatever markers the model's removal signals left; on an already empty list it
    // does nothing.
    RemoveNodes();
    if (m_bar)
        m_bar->SetClearEnabled(false);
}

void ColorSamplerPrivate::RemoveSample(int row)
{
    KTColorSampleModel* model = Model();
    QPoint point;
    // The command needs the point as well as the row, so it is read while the sample exists. A row
    // unknown to the model pushes nothing.
    if (!model || !model->GetPoint(row, point))
        return;
    auto* data = new ColorSamplesCommandDataRemove;
    data->SetSamplePoint(row, point);
    Push(data, tr("Remove sample point"));
}

// Drops the markers and leaves the samples in the model alone. Nodes that have died with their
// scene are skipped, and the list is empty afterwards, as CreateNodes requires.
void ColorSamplerPrivate::RemoveNodes()
{
    for (const QPointer<ControlNode>& node : qAsConst(m_nodes)) {
        if (!node)
            continue;
        if (node->scene())
            node->scene()->removeItem(node);
        node->deleteLater();
    }
    m_nodes.clear();
}

void ColorSamplerPrivate::CreateNodes()
{
    KTColorSampleModel* model = Model();
    if (!GetDocumentView() || !GetDocument() || !model)
        return;
    // Uses the slot for new samples as if the model had just reported them. The rows must ascend,
    // since SampleInserted refuses a row beyond the end of the list.
    for (int row = 0; row < model->rowCount(); ++row)
        SampleInserted(row);
}

void ColorSamplerPrivate::NodePressed(ControlNode* node)
{
    const int row = m_nodes.indexOf(node);
    if (row < 0)
        return;
    // Marker position and sample point at the press are the base of the whole drag:
    // NodePositionChanged adds the way travelled to them, and NodeReleased measures the finished
    // move from them.
    m_pressMarker = node->scenePos();
    if (KTColorSampleModel* model = Model())
        model->GetPoint(row, m_pressPoint);
    if (m_panel) {
        m_panel->SelectRow(row);
        m_panel->ScrollTo(row);
    }
    LockDocument();
    DisableShortcuts();
}

// Runs on every step of a drag and updates the model live, without history. At ratio 1 a sample
// pressed at (10, 4) whose marker has moved 3 to the right is set to (13, 4). Points off the
// document are let through here; NodeReleased decides what becomes of them.
void ColorSamplerPrivate::NodePositionChanged(ControlNode* node, QPointF pos)
{
    const int row = m_nodes.indexOf(node);
    KTColorSampleModel* model = Model();
    if (row < 0 || !GetDocumentView() || !model)
        return;
    // The sample follows the marker's way from the press: the marker stands
    // at a pixel's centre, which at ratio 2 is the next document pixel, and
    // rounding its position would shift the sample at the first move.
    model->SetPoint(row, m_pressPoint + VLPixelRatioRound::MapFromCanvas(pos - m_pressMarker).toPoint());
}

void ColorSamplerPrivate::NodeReleased(ControlNode* node)
{
    const int row = m_nodes.indexOf(node);
    if (row < 0)
        return;
    KTColorSampleModel* model = Model();
    if (GetDocumentView() && model) {
        QPoint reached;
        if (model->GetPoint(row, reached) && reached != m_pressPoint) {
            // The live drag is no history row: the model goes back to where
            // the press found it, and the step is recorded from there, by the
            // pixels the drag went through (the marker's own position is
            // rounded at a ratio other than 1).
            model->SetPoint(row, m_pressPoint);
            // Pressed at (10, 10) and released at (14, 9), the command gets the offset (4, -1). A
            // press without movement never comes this far, so a plain click leaves no history
            // step.
            if (InsideDocument(reached)) {
                auto* data = new ColorSamplesCommandDataMove;
                data->SetData(row, reached - m_pressPoint);
                Push(data, tr("Move sample point"));
            } else {
                // Since the model was put back above, the removal records the point from before
                // the drag and not the one outside the document.
                RemoveSample(row);
            }
        }
    }
    // Undoes the lock and the disabled shortcuts from NodePressed, also after a click that moved
    // nothing.
    UnlockDocument();
    EnableShortcuts();
}

void ColorSamplerPrivate::OnSamplesPress(QPoint globalPos, int button)
{
    if (button != Qt::LeftButton || !m_panel)
        return;
    const int row = m_panel->GetItemAt(globalPos);
    // Remembered for the release, which may happen over a different row or off the list; -1 means
    // no row was hit.
    m_pressedRow = row;
    // Checked apart from the colour below: with the tool inactive there are no markers, yet the
    // panel still lists samples whose colour can be picked.
    if (row >= 0 && row < m_nodes.size() && m_nodes.at(row))
        m_nodes.at(row)->setSunken(true);
    KTColorSampleModel* model = Model();
    QColor color;
    // A fully transparent sample has no colour to offer and leaves the foreground alone. Any other
    // is taken as opaque, so alpha 128 becomes 255 with the same red, green and blue.
    if (row < 0 || !GetDocumentView() || !model || !model->GetColor(row, color) || color.alpha() == 0)
        return;
    color.setAlpha(255);
    VLApplication::SetForeground(color);
}

void ColorSamplerPrivate::OnSamplesRelease(QPoint globalPos, int button)
{
    if (button == Qt::LeftButton) {
        // Raises the marker that was pressed, whatever row the pointer is over now.
        if (m_pressedRow >= 0 && m_pressedRow < m_nodes.size() && m_nodes.at(m_pressedRow))
            m_nodes.at(m_pressedRow)->setSunken(false);
        m_pressedRow = -1;
    } else if (button == Qt::RightButton && m_panel) {
        ShowSampleMenu(m_panel->GetItemAt(globalPos), globalPos);
    }
}

void ColorSamplerPrivate::ShowSampleMenu(int row, const QPoint& globalPos)
{
    KTColorSampleModel* model = Model();
    KTColorSampleModel::SampleFormat format = KTColorSampleModel::SampleRGB;
    if (row < 0 || !m_menu || !model || !model->GetDisplayFormat(row, format))
        return;
    // Offers only the other choice: an RGB sample has RGB greyed out and CMYK enabled, and a
    // sample in any other format the reverse.
    m_menuActions[1]->setEnabled(format != KTColorSampleModel::SampleRGB);
    m_menuActions[2]->setEnabled(format == KTColorSampleModel::SampleRGB);
    // popup returns at once and the actions' signals carry no row, so the row is kept here for the
    // slot that runs later.
    m_menuRow = row;
    m_menu->popup(globalPos);
}

void ColorSamplerPrivate::DeleteFromMenu()
{
    // The samples may have changed while the menu was open, so the row is checked again. It is
    // reset after use and can't serve a second time.
    if (m_menuRow < 0 || m_menuRow >= m_nodes.size())
        return;
    RemoveSample(m_menuRow);
    m_menuRow = -1;
}

void ColorSamplerPrivate::SetFormatFromMenu(int format)
{
    KTColorSampleModel* model = Model();
    if (m_menuRow < 0 || m_menuRow >= m_nodes.size() || !model)
        return;
    const auto chosen = static_cast<KTColorSampleModel::SampleFormat>(format);
    // Starts out equal to the chosen format: if the model can't tell the old one, the comparison
    // below sees no change and the document is not marked.
    KTColorSampleModel::SampleFormat before = chosen;
    model->GetDisplayFormat(m_menuRow, before);
    model->SetDisplayFormat(m_menuRow, chosen);
    // No undo step, yet the file keeps each sample's format.
    if (before != chosen)
        GetDocument()->MarkDirectChange();
    m_menuRow = -1;
}

void ColorSamplerPrivate::RGBFromMenu()
{
    SetFormatFromMenu(KTColorSampleModel::SampleRGB);
}

void ColorSamplerPrivate::CMYKFromMenu()
{
    SetFormatFromMenu(KTColorSampleModel::SampleCMYK);
}
