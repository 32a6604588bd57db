/*
 * Edits four tone curves, one per channel, as draggable points over a histogram and turns them
 * into an image adjustment. Scene events caught by eventFilter, typed values and the input slider
 * end in MovePoint, InsertPoint or RemovePoint, which change the current curve, its nodes and the
 * drawn path together. m_nodes runs parallel to the current curve, so node i stands for point i.
 * In a dialog, a picker button lets the user mark an area of the document view; its average colour
 * is computed on a worker thread and comes back through ApplyPick and SetValue.
 */
#include "KTCurvesWidget.h"

#include "KTLevelsWidget.h"
#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <ControlNode.h>
#include <HistogramWidget.h>
#include <KTColorWidget.h>
#include <KTCommonComboBox.h>
#include <KTToneTransformations.h>
#include <KestCustomSlider.h>
#include <VLDiagnostics.h>
#include <VLDocumentView.h>
#include <VLIterativeProcess.h>
#include <VLPixelRatioRound.h>
#include <VLStringHelper.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGridLayout>
#include <QIntValidator>
#include <QHBoxLayout>
#include <QIODevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrentRun>

#include <algorithm>
#include <array>
#include <vector>
#include <cmath>

namespace {

constexpr const char* kCurvesTag = "VLCurves 1.00000";
constexpr const char* kCurvesContext = "CurvesWidget";
// Neighbouring points are kept this far apart in input.
constexpr int kCurvesSpacing = 4;

QVector<QPoint> IdentityCurve()
{
    return {QPoint(0, 0), QPoint(255, 255)};
}

// Scene y grows downward while output grows upward, so y is mirrored: the point (0, 0) sits at
// scene (0, 255). The mouse handlers use the same 255 - y to get back.
QPointF ToViewPoint(const QPoint& point)
{
    return QPointF(point.x(), 255 - point.y());
}

// Scene coordinate + 0.5 truncated, within 0..255.
int SceneLevel(qreal value)
{
    // 127.6 gives 128 and 127.4 gives 127; a position outside the scene, such as 300 during a
    // drag, ends at 255.
    return KTTuningForms::Clamped(int(value + 0.5), 0, 255);
}

KTCurvesTransformation CurvesTransformation(const KTCurvesWidget::Params& params)
{
    return KTCurvesTransformation(params.curves, 100);
}

QLineEdit* CurvesField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    // The field owns the validator. TakeTypedValue still clamps, because Enter reaches it through
    // eventFilter without asking the validator.
    field->setValidator(new QIntValidator(0, 255, field));
    field->setMaxLength(3);
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(45);
    field->setText(QStringLiteral("0"));
    return field;
}

QToolButton* CurvesButton(QWidget* parent, const char* name, const QIcon& icon, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    if (tip) {
        button->setCheckable(true);
        button->setToolTip(QCoreApplication::translate(kCurvesContext, tip));
    }
    return button;
}

QIcon DeleteIcon()
{
    QIcon icon(QStringLiteral("theme:deletecurrentpath.png"));
    icon.addFile(QStringLiteral("theme:deletecurrentpath_disabled.png"), QSize(), QIcon::Disabled);
    return icon;
}

KTColorWidget* CurvesStrip(QWidget* parent, const char* name, bool vertical)
{
    auto* strip = new KTColorWidget(parent);
    strip->setObjectName(QLatin1String(name));
    // With StretchToDeviceMode the gradient runs over 0..1 whatever the strip's size. The vertical
    // strip is white at the top because output 255 is at the top of the scene.
    QLinearGradient gradient(0, 0, vertical ? 0 : 1, vertical ? 1 : 0);
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    gradient.setColorAt(0, vertical ? Qt::white : Qt::black);
    gradient.setColorAt(1, vertical ? Qt::black : Qt::white);
    strip->SetBackgroundBrush(QBrush(gradient));
    return strip;
}

} // namespace

KTCurvesWidget::Params::Params()
{
    for (auto& curve : curves)
        curve = IdentityCurve();
}

// Brings outside data to the state the editor relies on: values in 0..255, points ordered by input
// and at least two points per curve. It does not enforce kCurvesSpacing.
void KTCurvesWidget::Params::Clamp()
{
    channel = KTTuningForms::Clamped<qint32>(channel, 0, 3);
    for (auto& curve : curves) {
        for (QPoint& point : curve)
            point = QPoint(KTTuningForms::Clamped(point.x(), 0, 255), KTTuningForms::Clamped(point.y(), 0, 255));
        // Equal inputs stay (a grey pick may make them); the spline merges them.
        std::stable_sort(curve.begin(), curve.end(), [](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
        // SetChannel reads p[1] and p[n - 2], so a curve with no point or a single one can't be
        // kept.
        if (curve.size() < 2)
            curve = IdentityCurve();
    }
}

bool KTCurvesWidget::Params::operator==(const Params& other) const
{
    return channel == other.channel && std::equal(std::begin(curves), std::end(curves), std::begin(other.curves));
}

bool KTCurvesWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kCurvesTag))
        return false;
    stream << channel;
    for (const auto& curve : curves) {
        // The count goes out as qint32 and comes back in Read as quint32; the four bytes are the
        // same. A default curve takes 4 + 2 * 8 = 20 bytes.
        stream << qint32(curve.size());
        for (const QPoint& point : curve)
            stream << qint32(point.x()) << qint32(point.y());
    }
    return stream.status() == QDataStream::Ok;
}

bool KTCurvesWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kCurvesTag))
        return false;
    // Filled apart and copied at the end, so a refusal below leaves the object unchanged.
    Params read;
    stream >> read.channel;
    for (auto& curve : read.curves) {
        quint32 count = 0;
        stream >> count;
        if (stream.status() != QDataStream::Ok)
            return false;
        // Each point takes 8 bytes: a count beyond what follows is refused
        // before anything is reserved.
        const QIODevice* device = stream.device();
        if (!device || quint64(count) * 8 > quint64(std::max<qint64>(device->bytesAvailable(), 0)))
            return false;
        // The default constructor left two identity points here; without the clear they would stay
        // in front of the points read.
        curve.clear();
        curve.reserve(int(count));
        for (quint32 i = 0; i < count; ++i) {
            qint32 x = 0;
            qint32 y = 0;
            stream >> x >> y;
            curve.append(QPoint(x, y));
        }
    }
    if (stream.status() != QDataStream::Ok)
        return false;
    read.Clamp();
    *this = read;
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTCurvesWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write curves data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTCurvesWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read curves data error."));
        params = KTCurvesWidget::Params();
    }
    return stream;
}

KTCurvesWidget::KTCurvesWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    BuildForm();
    m_inputSlider->SetRange(0, 255);
    // SetChannel and OnInputChanged address the black end as control 0 and the white end as
    // control 1, so the two must be added in this order.
    m_inputSlider->SetBrush(uint(m_inputSlider->AddControl(0, 255, 0)), QBrush(Qt::black));
    m_inputSlider->SetBrush(uint(m_inputSlider->AddControl(0, 255, 255)), QBrush(Qt::white));
    connect(this, &KTAdjustmentWidget::SourceChanged, this, &KTCurvesWidget::OnSourceChanged);
    connect(m_inputSlider, &KestCustomSlider::NodeReleased, this, &KTCurvesWidget::OnSliderNodeReleased);
    // The order counts: SetChannel draws into the scene and path item that BuildEditor creates,
    // and Connect comes last so that filling the controls isn't taken for user input.
    BuildEditor();
    SetChannel(0);
    Connect();

    m_black->setVisible(dialog);
    m_gray->setVisible(dialog);
    m_white->setVisible(dialog);
    m_deletePoint2->setVisible(dialog);
    m_deletePoint1->setVisible(!dialog);
    for (QLineEdit* field : {m_inputSpin, m_outputSpin}) {
        connect(field, &QLineEdit::editingFinished, this, [this, field] { TakeTypedValue(field); });
        // Enter ends the field's edit; the dialog around must not take it
        // as its own and apply while the point is being set.
        field->installEventFilter(this);
    }
    // MakeControls emitted CurrentNodeChanged during SetChannel, before the connection at the end
    // of this constructor is made, so the buttons get their first state here.
    m_deletePoint1->setEnabled(false);
    m_deletePoint2->setEnabled(false);
    connect(dialog ? m_deletePoint2 : m_deletePoint1, &QToolButton::clicked, this, &KTCurvesWidget::OnDeletePoint);
    if (dialog) {
        connect(m_black, &QToolButton::toggled, this, &KTCurvesWidget::OnBlack);
        connect(m_white, &QToolButton::toggled, this, &KTCurvesWidget::OnWhite);
        connect(m_gray, &QToolButton::toggled, this, &KTCurvesWidget::OnGray);
        // Watchers exist only in a dialog. Elsewhere the null watcher makes StartPicking return at
        // once.
        for (int picker = 0; picker < 3; ++picker) {
            m_pickers[picker].watcher = new QFutureWatcher<KTRGBA32i>(this);
            connect(m_pickers[picker].watcher, &QFutureWatcherBase::finished, this,
                    [this, picker] { OnPickFinished(picker); });
        }
    }
    connect(this, &KTCurvesWidget::CurrentNodeChanged, this, &KTCurvesWidget::OnCurrentNodeChanged);
}

KTCurvesWidget::~KTCurvesWidget()
{
    // A picker job reads only its own copy of the source; it ends before
    // its watcher goes.
    for (PickerState& picker : m_pickers)
        if (picker.watcher) {
            // Disconnected before the wait, so that a finished job can't call OnPickFinished on a
            // widget being destroyed.
            picker.watcher->disconnect(this);
            picker.watcher->waitForFinished();
        }
    if (m_view && m_view->scene())
        m_view->scene()->removeEventFilter(this);
    // The scene's nodes go with the view; the histogram stops reading the
    // shared copy before it goes.
    m_nodes.clear();
    m_current = nullptr;
    m_scene->removeEventFilter(this);
    m_curveView->removeEventFilter(this);
    // The null pointers make eventFilter pass over its curve scene and curve view branches while
    // the histogram takes the view, the scene and the nodes down with it.
    m_scene = nullptr;
    m_curveView = nullptr;
    delete m_histogram;
    m_histogram = nullptr;
}

void KTCurvesWidget::BuildForm()
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kCurvesContext, 371, 311, "Curves");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(0, 9, 0, 9);

    auto* row0 = new QHBoxLayout;
    row0->setObjectName(QStringLiteral("horizontalLayout"));
    row0->setSpacing(6);
    row0->setContentsMargins(0, 0, 0, 2);
    auto* label = new QLabel(QCoreApplication::translate(kCurvesContext, "Channel:"), content);
    label->setObjectName(QStringLiteral("label"));
    // At least 45 wide, and never narrower than its text in the theme's font.
    label->setMinimumWidth(std::max(45, label->sizeHint().width()));
    row0->addWidget(label);
    row0->addItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_channel = new KTCommonComboBox(content);
    m_channel->setObjectName(QStringLiteral("m_pChannel"));
    // The item order is the channel number stored in Params: ApplyPick takes curves 1, 2 and 3 as
    // red, green and blue.
    for (const char* item : {"RGB", "Red", "Green", "Blue"})
        m_channel->addItem(QCoreApplication::translate(kCurvesContext, item));
    m_channel->setMinimumWidth(120);
    m_channel->setToolTip(QCoreApplication::translate(kCurvesContext, "Channel for input signal"));
    row0->addWidget(m_channel);
    row0->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(row0, 0, 0, 1, 3);

    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    left->setContentsMargins(-1, -1, 0, -1);
    left->addItem(new QSpacerItem(20, 158, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* output = new QLabel(QCoreApplication::translate(kCurvesContext, "Output:"), content);
    output->setObjectName(QStringLiteral("label_2"));
    output->setMinimumWidth(std::max(45, output->sizeHint().width()));
    output->setMaximumHeight(45);
    left->addWidget(output);
    m_outputSpin = CurvesField(content, "m_pOutputSpin");
    left->addWidget(m_outputSpin);
    grid->addLayout(left, 1, 0);

    KTColorWidget* outputStrip = CurvesStrip(content, "m_pOutputLabel", true);
    outputStrip->setFixedWidth(10);
    outputStrip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(outputStrip, 1, 1);

    m_histogram = new HistogramWidget(content);
    m_histogram->setObjectName(QStringLiteral("m_pHistogramm"));
    m_histogram->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The curve view lies in a layout inside the histogram widget and has a transparent
    // background, so the histogram shows through behind the curve.
    auto* inner = new QGridLayout(m_histogram);
    inner->setObjectName(QStringLiteral("m_pHistogrammLayout"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    m_curveView = new QGraphicsView(m_histogram);
    m_curveView->setObjectName(QStringLiteral("m_pCurveView"));
    m_curveView->setMinimumHeight(100);
    m_curveView->setStyleSheet(QStringLiteral("QGraphicsView{background: rgba(0, 0, 0, 0);}"));
    m_curveView->setFrameShape(QFrame::NoFrame);
    m_curveView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_curveView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_curveView->setBackgroundBrush(Qt::transparent);
    m_curveView->setForegroundBrush(Qt::transparent);
    m_curveView->setSceneRect(0, 0, 255, 255);
    inner->addWidget(m_curveView, 0, 0);
    grid->addWidget(m_histogram, 1, 2);

    auto* under = new QVBoxLayout;
    under->setObjectName(QStringLiteral("verticalLayout_2"));
    under->setSpacing(0);
    KTColorWidget* inputStrip = CurvesStrip(content, "m_pInputLabel", false);
    inputStrip->setFixedHeight(10);
    under->addWidget(inputStrip);
    m_inputSlider = new KestCustomSlider(content);
    m_inputSlider->setObjectName(QStringLiteral("m_pInputSlider"));
    m_inputSlider->setMinimumHeight(10);
    under->addWidget(m_inputSlider);
    grid->addLayout(under, 3, 2);

    auto* row4 = new QHBoxLayout;
    row4->setObjectName(QStringLiteral("horizontalLayout_2"));
    row4->setContentsMargins(-1, 2, -1, -1);
    auto* input = new QLabel(QCoreApplication::translate(kCurvesContext, "Input:"), content);
    input->setObjectName(QStringLiteral("label_3"));
    row4->addWidget(input);
    m_inputSpin = CurvesField(content, "m_pInputSpin");
    row4->addWidget(m_inputSpin);
    row4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_deletePoint1 = CurvesButton(content, "m_pDeletePoint1", DeleteIcon(), nullptr);
    row4->addWidget(m_deletePoint1);
    grid->addLayout(row4, 4, 2);

    auto* row5 = new QHBoxLayout;
    row5->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_black = CurvesButton(content, "m_pBlack", QIcon(QStringLiteral("theme:picker_black.png")), "Set black point");
    m_gray = CurvesButton(content, "m_pGray", QIcon(QStringLiteral("theme:picker_gray.png")), "Set gray point");
    m_white = CurvesButton(content, "m_pWhite", QIcon(QStringLiteral("theme:picker_white.png")), "Set white point");
    row5->addWidget(m_black);
    row5->addWidget(m_gray);
    row5->addWidget(m_white);
    row5->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_deletePoint2 = CurvesButton(content, "m_pDeletePoint2", DeleteIcon(), nullptr);
    row5->addWidget(m_deletePoint2);
    grid->addLayout(row5, 5, 2);
}

void KTCurvesWidget::BuildEditor()
{
    // The view is the scene's parent and the histogram is the view's, so deleting the histogram in
    // the destructor frees the whole editor.
    m_scene = new QGraphicsScene(QRectF(0, 0, 255, 255), m_curveView);
    m_curveItem = new QGraphicsPathItem;
    QPen pen(QBrush(Qt::gray), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // The scene is stretched by different factors in x and y; a cosmetic pen keeps the line
    // equally thin in both directions.
    pen.setCosmetic(true);
    m_curveItem->setPen(pen);
    m_curveItem->setBrush(Qt::NoBrush);
    m_scene->addItem(m_curveItem);
    m_scene->installEventFilter(this);
    m_curveView->installEventFilter(this);
    m_curveView->setScene(m_scene);
    m_curveView->fitInView(m_scene->sceneRect(), Qt::IgnoreAspectRatio);
    m_deleteAction = new QAction(m_curveView);
    m_deleteAction->setShortcut(QKeySequence(QKeySequence::Delete));
    // The shortcut works only while the curve view has the focus, so Delete pressed in a text
    // field still edits the text.
    m_deleteAction->setShortcutContext(Qt::WidgetShortcut);
    m_curveView->addAction(m_deleteAction);
    connect(m_deleteAction, &QAction::triggered, this, &KTCurvesWidget::OnDeleteAction);
    AddMesh();
}

void KTCurvesWidget::AddMesh()
{
    QPainterPath mesh;
    for (const qreal at : {63.75, 127.5, 191.25}) {
        mesh.moveTo(0, at);
        mesh.lineTo(255, at);
        mesh.moveTo(at, 0);
        mesh.lineTo(at, 255);
    }
    QPen pen(QColor(128, 128, 128, 80), 0, Qt::SolidLine);
    pen.setCosmetic(true);
    m_scene->addPath(mesh, pen, Qt::NoBrush);
}

void KTCurvesWidget::Connect()
{
    // A second set of connections would run each slot twice per change, so an existing set is left
    // alone.
    if (!m_connections.isEmpty())
        return;
    m_connections << connect(m_channel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                             &KTCurvesWidget::OnChannelChanged)
                  << connect(m_inputSlider, &KestCustomSlider::ValueChanged, this, &KTCurvesWidget::OnInputChanged);
}

// Covers the channel box and slider value links only; nodes, text fields and pickers stay
// connected. Emptying the list is what lets Connect work again.
void KTCurvesWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
}

void KTCurvesWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// Loads one channel's curve into all controls. Call it with the channel box and slider
// disconnected, as the constructor, SetValue and OnChannelChanged do; otherwise setCurrentIndex
// and ChangeValue could come back as user edits. The curve needs at least two points.
void KTCurvesWidget::SetChannel(int channel)
{
    const int ch = KTTuningForms::Clamped(channel, 0, 3);
    m_histogram->SetChannel(KTLevelsWidget::IndexToHistogrammChannel(ch));
    m_channel->setCurrentIndex(ch);
    m_params.channel = ch;
    const QVector<QPoint>& p = Curve();
    const int n = p.size();
    // Each end control stops kCurvesSpacing short of the neighbouring point. With inputs 0, 100
    // and 255 the black control may go up to 96 and the white one down to 104.
    m_inputSlider->SetControlMax(0, p[1].x() - kCurvesSpacing);
    m_inputSlider->ChangeValue(0, p[0].x());
    m_inputSlider->SetControlMin(1, p[n - 2].x() + kCurvesSpacing);
    m_inputSlider->ChangeValue(1, p[n - 1].x());
    RebuildCurve();
    MakeControls();
    // No node is current after MakeControls, but the fields show the first point, and m_shownIndex
    // lets typed values apply to it.
    ShowPoint(p[0]);
}

KTCurvesWidget::Params KTCurvesWidget::GetValue() const
{
    return m_params;
}

// Replaces all curves without calling Announce; Reset and OnPickFinished do that themselves
// afterwards. The points are clamped and sorted before SetChannel indexes them.
void KTCurvesWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_params.Clamp();
    SetChannel(m_params.channel);
    Connect();
}

// Switching the channel changes what is shown but not the curves, so DataChanged is not emitted
// here, unlike in Announce.
void KTCurvesWidget::OnChannelChanged(int index)
{
    Disconnect();
    SetChannel(index);
    Connect();
    emit AboutUserParamsChanged();
    emit ValueChanged();
}

void KTCurvesWidget::Reset()
{
    // A pick still running must not land on top of the reset curves. cancel() doesn't interrupt a
    // job already running; it marks the future, so OnPickFinished drops the result but still
    // clears running. With pending left set, it would start the next pick at once.
    for (PickerState& picker : m_pickers) {
        if (picker.running) {
            picker.pending = false;
            picker.watcher->cancel();
        }
    }
    SetValue(Params());
    Announce();
}

// Builds the path in scene coordinates, flat before the first point and after the last. Points
// (20, 0) and (200, 255) give (0, 255), (20, 255), (200, 0) and (255, 0).
QPainterPath KTCurvesWidget::BuildSpline(const QVector<QPoint>& curve)
{
    QPainterPath path;
    const int n = curve.size();
    if (n < 2)
        return path;
    const QPoint first = curve.first();
    const QPoint last = curve.last();
    path.moveTo(0, 255 - first.y());
    path.lineTo(first.x(), 255 - first.y());
    if (n == 2) {
        path.lineTo(last.x(), 255 - last.y());
    } else {
        const QVector<KTSplinePart> parts = BuildSplineParts(curve);
        // The spline is sampled at every whole input and held to 0..255, since it can swing past
        // the outputs of its points.
        for (int x = first.x(); x <= last.x(); ++x)
            path.lineTo(x, 255 - std::clamp(SplineValue(parts, x), 0.0, 255.0));
    }
    path.lineTo(255, 255 - last.y());
    return path;
}

void KTCurvesWidget::RebuildCurve()
{
    m_curveItem->setPath(BuildSpline(Curve()));
}

void KTCurvesWidget::MakeControls()
{
    if (!m_curveView->scene())
        return;
    // Cleared before the nodes are deleted, because SetCurrentNode calls setSunken on the old node
    // and would touch freed memory.
    m_current = nullptr;
    qDeleteAll(m_nodes);
    m_nodes.clear();
    for (int i = 0; i < Curve().size(); ++i)
        InsertNode(i);
    emit CurrentNodeChanged();
}

// Adds the node for a point that is already in the curve at this index. The insert shifts the
// later nodes just as the curve shifted its points.
void KTCurvesWidget::InsertNode(int index)
{
    if (index < 0 || index >= Curve().size())
        return;
    auto* node = new ControlNode;
    node->setPos(ToViewPoint(Curve()[index]));
    // Nodes don't move by themselves; a drag goes through SceneMouseMoveEvent and MovePoint, which
    // holds the spacing and updates curve and slider too.
    node->setFlag(QGraphicsItem::ItemIsMovable, false);
    node->setFlag(QGraphicsItem::ItemIsFocusable, true);
    m_scene->addItem(node);
    connect(node, QOverload<ControlNode*, Qt::MouseButton>::of(&ControlNode::mousePressed), this,
            &KTCurvesWidget::OnNodePressed);
    connect(node, QOverload<ControlNode*, Qt::MouseButton>::of(&ControlNode::mouseReleased), this,
            &KTCurvesWidget::OnNodeReleased);
    m_nodes.insert(index, node);
}

// Changes only the marking. Callers emit CurrentNodeChanged afterwards, which updates the delete
// buttons.
void KTCurvesWidget::SetCurrentNode(ControlNode* node)
{
    if (m_current)
        m_current->setSunken(false);
    m_current = node;
    if (m_current)
        m_current->setSunken(true);
}

int KTCurvesWidget::CurrentNodeIndex() const
{
    return m_current ? m_nodes.indexOf(m_current) : -1;
}

void KTCurvesWidget::ShowPoint(const QPoint& point)
{
    // Kept so that typing still has a target once the node is no longer current. It is -1 if the
    // point isn't on the curve, and the first match if two points are equal.
    m_shownIndex = Curve().indexOf(point);
    m_inputSpin->setText(QString::number(point.x()));
    m_outputSpin->setText(QString::number(point.y()));
}

// Applies a typed value to the current node, or else to the point shown last, and makes that node
// current again. Text that is not a number leaves the point as it was, and ShowPoint puts the old
// value back.
void KTCurvesWidget::TakeTypedValue(QLineEdit* field)
{
    QVector<QPoint>& curve = Curve();
    // The scene's focus leaving for the field let the node go; the fields
    // still show it.
    const int index = m_current ? CurrentNodeIndex() : m_shownIndex;
    if (index < 0 || index >= curve.size() || index >= m_nodes.size())
        return;
    bool number = false;
    const int typed = field->text().toInt(&number);
    QPoint point = curve[index];
    if (number && field == m_inputSpin) {
        // The points keep their spacing: a value past a neighbour stops there.
        const int low = index > 0 ? curve[index - 1].x() + kCurvesSpacing : 0;
        const int high = index < curve.size() - 1 ? curve[index + 1].x() - kCurvesSpacing : 255;
        // Between inputs 100 and 120 the range is 104..116, so a typed 130 becomes 116. Neighbours
        // closer than 8 give a low above high, for which std::clamp is undefined, so the bounds
        // are put in order first.
        point.setX(std::clamp(typed, std::min(low, high), std::max(low, high)));
    } else if (number) {
        point.setY(std::clamp(typed, 0, 255));
    }
    MovePoint(index, point);
    // MovePoint may refuse, so the fields are filled from the stored point and not from the typed
    // one.
    ShowPoint(curve[index]);
    if (m_current != m_nodes.value(index)) {
        SetCurrentNode(m_nodes.value(index));
        emit CurrentNodeChanged();
    }
}

// Accepts a point only if it is more than kCurvesSpacing away from both neighbours: between 0 and
// 255 the input may be 5 to 250. Nothing goes before the first or after the last point, so the
// ends stay the ends.
bool KTCurvesWidget::InsertPoint(const QPoint& point)
{
    QVector<QPoint>& curve = Curve();
    if (point.y() < 0 || point.y() > 255)
        return false;
    for (int i = 1; i < curve.size(); ++i) {
        if (curve[i - 1].x() + kCurvesSpacing < point.x() && point.x() < curve[i].x() - kCurvesSpacing) {
            curve.insert(i, point);
            // The curve must hold the point first, since InsertNode reads the position from there.
            InsertNode(i);
            SetCurrentNode(m_nodes.value(i));
            RebuildCurve();
            emit CurrentNodeChanged();
            return true;
        }
    }
    return false;
}

// Moves a point or refuses; it doesn't clamp. False means that nothing was changed or announced. A
// move that brings the input nearer than kCurvesSpacing to a neighbour is refused as a whole,
// output included.
bool KTCurvesWidget::MovePoint(int index, const QPoint& point)
{
    QVector<QPoint>& curve = Curve();
    const int n = curve.size();
    if (index < 0 || index >= m_nodes.size() || index >= n || point == curve[index])
        return false;
    if (index < n - 1 && point.x() > curve[index + 1].x() - kCurvesSpacing)
        return false;
    if (index > 0 && point.x() < curve[index - 1].x() + kCurvesSpacing)
        return false;
    // The points beside the ends limit the slider's end controls. With two points each end is the
    // other's neighbour, so moving the first to 50 lets the white control go down to 54.
    if (index == n - 2)
        m_inputSlider->SetControlMin(1, point.x() + kCurvesSpacing);
    if (index == 1)
        m_inputSlider->SetControlMax(0, point.x() - kCurvesSpacing);
    if (index == 0 || index == n - 1) {
        // Without the blocker, a ValueChanged from the slider could bring OnInputChanged back in
        // here before the curve is updated.
        const QSignalBlocker blocker(m_inputSlider);
        m_inputSlider->ChangeValue(index == 0 ? 0 : 1, point.x());
    }
    curve[index] = point;
    m_nodes[index]->setPos(ToViewPoint(point));
    RebuildCurve();
    Announce();
    return true;
}

// Only inner points can go, so removal never leaves a curve without its two ends.
void KTCurvesWidget::RemovePoint(int index)
{
    if (index <= 0 || index >= m_nodes.size() - 1 || index >= Curve().size() - 1)
        return;
    ControlNode* node = m_nodes.takeAt(index);
    if (node == m_current)
        m_current = nullptr;
    delete node;
    Curve().remove(index);
    RebuildCurve();
    Announce();
    emit CurrentNodeChanged();
}

// Slider control 0 moves the first point and control 1 the last, in input only; the output stays.
// The moved end becomes the current node.
void KTCurvesWidget::OnInputChanged(unsigned int index, int value)
{
    if (index > 1)
        return;
    const int at = index == 0 ? 0 : Curve().size() - 1;
    if (!MovePoint(at, QPoint(value, Curve()[at].y())))
        return;
    ShowPoint(Curve()[at]);
    if (m_current != m_nodes.value(at)) {
        SetCurrentNode(m_nodes.value(at));
        emit CurrentNodeChanged();
    }
}

// Runs after SceneMousePressEvent, because the scene's event filter sees a press before the node
// does. A press on a node but off its exact point can thus clear the current node first and set it
// again here.
void KTCurvesWidget::OnNodePressed(ControlNode* node, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    SetCurrentNode(node);
    const int index = m_nodes.indexOf(node);
    if (index >= 0 && index < Curve().size())
        ShowPoint(Curve()[index]);
    emit CurrentNodeChanged();
}

// MovePoint has already applied each step of a drag, so the release has nothing to commit.
void KTCurvesWidget::OnNodeReleased(ControlNode*, Qt::MouseButton) {}

// Lets the current node go when the slider is released or the scene loses focus. m_shownIndex is
// untouched, so the fields keep their target.
void KTCurvesWidget::OnSliderNodeReleased()
{
    if (!m_current)
        return;
    SetCurrentNode(nullptr);
    emit CurrentNodeChanged();
}

void KTCurvesWidget::OnCurrentNodeChanged()
{
    // With no current node the index is -1, and with two points neither index lies inside, so in
    // both cases the buttons are disabled.
    const int index = CurrentNodeIndex();
    const bool inner = index > 0 && index < m_nodes.size() - 1;
    m_deletePoint1->setEnabled(inner);
    m_deletePoint2->setEnabled(inner);
}

void KTCurvesWidget::OnDeletePoint(bool)
{
    if (m_current)
        RemovePoint(CurrentNodeIndex());
}

void KTCurvesWidget::OnDeleteAction()
{
    if (!m_curveView->scene())
        return;
    // Ignored while the left button is down and the scene has the focus: deleting then could
    // remove the node that is being dragged.
    if ((QApplication::mouseButtons() & Qt::LeftButton) && m_scene->hasFocus())
        return;
    OnDeletePoint(false);
}

void KTCurvesWidget::SceneKeyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Delete))
        OnDeleteAction();
}

void KTCurvesWidget::SceneFocusOut()
{
    OnSliderNodeReleased();
}

void KTCurvesWidget::SceneMousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // At scene (64.2, 191.4) the input is 64 and the scene level 191, which gives the output 255 -
    // 191 = 64.
    const int x = SceneLevel(event->scenePos().x());
    const int s = SceneLevel(event->scenePos().y());
    const QPoint point(x, 255 - s);
    // Exactly on an existing point nothing is inserted; the node there takes the press in
    // OnNodePressed.
    if (Curve().contains(point))
        return;
    QPainterPathStroker stroker;
    // A stroke 4 wide accepts clicks up to 2 levels beside the curve.
    stroker.setWidth(4);
    if (stroker.createStroke(m_curveItem->path()).contains(event->scenePos()) && InsertPoint(point))
        return;
    // Beside the curve, or where no point may go: no node is current.
    SetCurrentNode(nullptr);
    emit CurrentNodeChanged();
}

void KTCurvesWidget::SceneMouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_current)
        return;
    const int index = m_nodes.indexOf(m_current);
    if (index < 0)
        return;
    // SceneLevel keeps the point in 0..255 when the pointer leaves the scene. If MovePoint
    // refuses, node and fields stay at the last accepted place.
    const QPoint point(SceneLevel(event->scenePos().x()), 255 - SceneLevel(event->scenePos().y()));
    if (MovePoint(index, point))
        ShowPoint(point);
}

// Watches the text fields, the curve scene, the curve view and, while picking, the document's
// scene. Only Enter in a field is swallowed here; other events go on to the base class after they
// have been looked at.
bool KTCurvesWidget::eventFilter(QObject* object, QEvent* event)
{
    if ((object == m_inputSpin || object == m_outputSpin) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* field = static_cast<QLineEdit*>(object);
            TakeTypedValue(field);
            field->selectAll();
            return true;
        }
    }
    if (m_curveView && object == m_scene) {
        switch (event->type()) {
        case QEvent::KeyPress:
            SceneKeyPressEvent(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::FocusOut:
            SceneFocusOut();
            break;
        case QEvent::GraphicsSceneMouseMove:
            SceneMouseMoveEvent(static_cast<QGraphicsSceneMouseEvent*>(event));
            break;
        case QEvent::GraphicsSceneMousePress:
            SceneMousePressEvent(static_cast<QGraphicsSceneMouseEvent*>(event));
            break;
        default:
            break;
        }
    } else if (m_view && m_view->scene() && object != m_scene && qobject_cast<QGraphicsScene*>(object)) {
        // This is the document's scene, which carries the filter only while a picker button is
        // checked.
        if (event->type() == QEvent::GraphicsSceneMousePress || event->type() == QEvent::GraphicsSceneMouseRelease) {
            auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
            const QPoint at = mouse->scenePos().toPoint();
            if (event->type() == QEvent::GraphicsSceneMousePress)
                MousePressed(at, mouse->button());
            else
                MouseReleased(at, mouse->button());
        }
    } else if (m_curveView && object == m_curveView &&
               (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // The fit in BuildEditor used whatever size the view had then, so the scene is fitted
        // again when the view is shown or resized.
        m_curveView->fitInView(m_scene->sceneRect(), Qt::IgnoreAspectRatio);
    }
    return KTAdjustmentWidget::eventFilter(object, event);
}

void KTCurvesWidget::OnSourceChanged()
{
    FeedSource(SourceImage());
}

KTPreviewEngine::Kernel KTCurvesWidget::MakeJob() const
{
    return MakeTransformationJob(CurvesTransformation(m_params));
}

void KTCurvesWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                  const QRect& rect)
{
    ApplyTransformation(CurvesTransformation(m_params), image, selection, offset, rect);
}

QToolButton* KTCurvesWidget::PickerButton(int picker) const
{
    return picker == BlackPicker ? m_black : picker == GrayPicker ? m_gray : m_white;
}

QFutureWatcher<KTRGBA32i>* KTCurvesWidget::PickerWatcher(int picker) const
{
    // Null for a number outside 0..2 and, without a dialog, for every picker.
    return picker >= 0 && picker < 3 ? m_pickers[picker].watcher : nullptr;
}

void KTCurvesWidget::OnBlack(bool checked)
{
    OnPicker(BlackPicker, checked);
}

void KTCurvesWidget::OnGray(bool checked)
{
    OnPicker(GrayPicker, checked);
}

void KTCurvesWidget::OnWhite(bool checked)
{
    OnPicker(WhitePicker, checked);
}

// Keeps at most one picker checked and ties the view's cursor and scene filter to it. For picker 1
// the other two are (1 + 1) % 3 = 2 and (1 + 2) % 3 = 0.
void KTCurvesWidget::OnPicker(int picker, bool checked)
{
    QToolButton* first = PickerButton((picker + 1) % 3);
    QToolButton* second = PickerButton((picker + 2) % 3);
    if (checked) {
        if (first->isChecked() || second->isChecked()) {
            // Unchecking a checked button runs this method again for that button, through toggled.
            // That inner call restores the cursor but leaves the filter on, because the new button
            // is already checked.
            first->setChecked(false);
            second->setChecked(false);
        }
        // Installing twice keeps one filter.
        if (m_view && m_view->scene())
            m_view->scene()->installEventFilter(this);
        if (m_view) {
            const QPixmap cursor(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:picker_cursor.png")));
            m_view->SetOverrideCursor(QCursor(cursor, 2, 14));
        }
        return;
    }
    // A picker that takes over unchecks this one first and sets the cursor
    // again after.
    if (m_view) {
        m_view->RestoreOverrideCursor();
        if (!first->isChecked() && !second->isChecked() && !PickerButton(picker)->isChecked() && m_view->scene())
            m_view->scene()->removeEventFilter(this);
    }
}

// Changing the view ends picking. The filter leaves the old scene while m_view still points to it;
// on the new scene it stays only until the buttons are unchecked below.
void KTCurvesWidget::SetView(VLDocumentView* view)
{
    const bool checked = m_black->isChecked() || m_gray->isChecked() || m_white->isChecked();
    if (m_view && checked && m_view->scene())
        m_view->scene()->removeEventFilter(this);
    m_view = view;
    if (m_view && checked && m_view->scene())
        m_view->scene()->installEventFilter(this);
    m_black->setChecked(false);
    m_gray->setChecked(false);
    m_white->setChecked(false);
}

void KTCurvesWidget::SetSourceGeometry(const QPoint& offset, double scale)
{
    m_sourceOffset = offset;
    // The scale multiplies canvas positions to get source ones, so a zero, negative, infinite or
    // NaN value can't be used and 1.0 stands in.
    m_sourceScale = std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// m_pressed lets a release count only after a left press seen here. The rubber band is just for
// show; the area comes from m_pressPos and the release point.
void KTCurvesWidget::MousePressed(const QPoint& point, Qt::MouseButton button)
{
    if (m_pressed || button != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPos = point;
    if (m_view)
        m_view->setDragMode(QGraphicsView::RubberBandDrag);
}

void KTCurvesWidget::MouseReleased(const QPoint& point, Qt::MouseButton button)
{
    if (!m_pressed || button != Qt::LeftButton)
        return;
    const int k = std::max(1, int(VLPixelRatioRound::GetPixelRatio()));
    const QRect canvas = QRect(m_pressPos * k, point * k).normalized();
    // Canvas pixels to the source's: its origin, then its scale.
    const QRect moved = canvas.translated(-m_sourceOffset);
    // Press (10, 10), release (30, 20), pixel ratio 1, offset (4, 2) and scale 0.5 give 6..26 by
    // 8..18 and then 3..13 by 4..9. floor keeps positions left of or above the source negative:
    // -0.5 becomes -1, where truncation would give 0.
    const QRect rect(QPoint(int(std::floor(moved.left() * m_sourceScale)), int(std::floor(moved.top() * m_sourceScale))),
                     QPoint(int(std::floor(moved.right() * m_sourceScale)),
                            int(std::floor(moved.bottom() * m_sourceScale))));
    for (int picker : {int(GrayPicker), int(BlackPicker), int(WhitePicker)}) {
        if (PickerButton(picker)->isChecked()) {
            // Stored before StartPicking, which may only note the request; a waiting pick then
            // uses the latest area.
            m_pickers[picker].rect = rect;
            StartPicking(picker);
            break;
        }
    }
    if (m_view)
        m_view->setDragMode(QGraphicsView::NoDrag);
    m_pressed = false;
}

// Runs at most one job per picker. Requests made meanwhile set pending and collapse into one
// further run, started by OnPickFinished.
void KTCurvesWidget::StartPicking(int picker)
{
    PickerState& state = m_pickers[picker];
    if (!state.watcher)
        return;
    if (state.running) {
        state.pending = true;
        return;
    }
    // Indexed by picker number, so the order must match; the colour is used when the marked area
    // misses the image.
    static const KTRGBA32i fallbacks[3] = {KTRGBA32i(0, 0, 0), KTRGBA32i(128, 128, 128), KTRGBA32i(255, 255, 255)};
    const VLImageRGBA32 source = SourceImage();
    const QRect rect = state.rect;
    const KTRGBA32i fallback = fallbacks[picker];
    // The lambda holds copies and not the widget, so the worker doesn't touch members that may
    // change during the job.
    state.watcher->setFuture(QtConcurrent::run([source, rect, fallback] { return CalcAvgColor(source, rect, fallback); }));
    state.running = true;
    state.pending = false;
}

void KTCurvesWidget::OnPickFinished(int picker)
{
    PickerState& state = m_pickers[picker];
    if (!state.watcher->isCanceled()) {
        Params params = m_params;
        ApplyPick(params, picker, state.watcher->result());
        SetValue(params);
        Announce();
    }
    // Cleared for a cancelled job too, and before StartPicking, which would otherwise only set
    // pending again.
    state.running = false;
    if (state.pending)
        StartPicking(picker);
}

// Averages the part of rect inside the image, channel by channel, with fractions dropped and alpha
// set to 255. Without any overlap it returns the fallback.
KTRGBA32i KTCurvesWidget::CalcAvgColor(const VLImageRGBA32& image, const QRect& rect, const KTRGBA32i& fallback)
{
    const QRect clipped = rect.intersected(QRect(0, 0, image.Width(), image.Height()));
    if (rect.isEmpty() || clipped.isEmpty())
        return fallback;
    // 64-bit sums: 32 bits overflow above some 16.8 million pixels. Rows
    // are summed on the pool, each run (at most one image row) in 32 bits
    // first, which it fits; every row keeps its own sums.
    std::vector<std::array<quint64, 3>> rowSums(size_t(clipped.height()), {0, 0, 0});
    // Each row writes only its own rowSums entry, so rows can run at the same time without a lock;
    // the totals are added up afterwards.
    VLIterativeRows(
        clipped.height(), [] { return false; },
        [&](int i) {
            const int y = clipped.top() + i;
            int x = clipped.left();
            while (x <= clipped.right()) {
                int run = 0;
                const KTRGBA32i* pixels = image.ConstRow(x, y, &run);
                // A run may reach past the marked area, so it is cut: with clipped.right() at 20
                // and x at 18, at most 3 pixels count.
                run = std::min(run, clipped.right() - x + 1);
                // An absent tile reads as zeros.
                if (pixels) {
                    quint32 r = 0;
                    quint32 g = 0;
                    quint32 b = 0;
                    for (int k = 0; k < run; ++k) {
                        const quint32 v = pixels[k].value;
                        r += (v >> 16) & 0xFF;
                        g += (v >> 8) & 0xFF;
                        b += v & 0xFF;
                    }
                    rowSums[size_t(i)][0] += r;
                    rowSums[size_t(i)][1] += g;
                    rowSums[size_t(i)][2] += b;
                }
                x += run;
            }
        },
        [] {});
    quint64 sums[3] = {0, 0, 0};
    for (const auto& row : rowSums)
        for (int c = 0; c < 3; ++c)
            sums[c] += row[size_t(c)];
    // Absent tiles add nothing to the sums but their pixels count: two pixels of 200 and two
    // absent ones average 100. The early return above keeps the count from being zero.
    const quint64 count = quint64(clipped.width()) * quint64(clipped.height());
    return KTRGBA32i(int(sums[0] / count), int(sums[1] / count), int(sums[2] / count), 255);
}

// Places one point in each of the red, green and blue curves, at the picked component as input and
// 0, 128 or 255 as output. Curve 0 is left alone.
void KTCurvesWidget::ApplyPick(Params& params, int picker, const KTRGBA32i& color)
{
    const int components[4] = {0, int((color.value >> 16) & 0xFF), int((color.value >> 8) & 0xFF),
                               int(color.value & 0xFF)};
    for (int c = 1; c < 4; ++c) {
        QVector<QPoint>& curve = params.curves[c];
        if (curve.size() < 2)
            continue;
        QPoint& first = curve.first();
        QPoint& last = curve.last();
        if (picker == BlackPicker) {
            // The darker end is the one with the lower output, so a curve from (0, 255) to (255,
            // 0) has its last point moved. On a default curve a picked 30 gives (30, 0) and (255,
            // 255). Equal outputs select the first point.
            QPoint& darker = last.y() < first.y() ? last : first;
            darker = QPoint(components[c], 0);
        } else if (picker == WhitePicker) {
            // Equal outputs select the last point here, so on a flat curve a black and a white
            // pick take different ends.
            QPoint& brighter = first.y() > last.y() ? first : last;
            brighter = QPoint(components[c], 255);
        } else {
            // Inner points are dropped so that the grey point is the only one between the ends.
            // The assignment replaces the points that first and last refer to, so neither may be
            // used after it.
            if (curve.size() > 2)
                curve = {curve.first(), curve.last()};
            curve.insert(1, QPoint(components[c], 128));
        }
        // The new input can pass the other points: with ends at 120 and 255, a grey pick of 100 is
        // inserted in the middle, and sorting moves it to the front.
        std::stable_sort(curve.begin(), curve.end(), [](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
    }
}
