/*
 * Builds the settings panel for a sign image: its file, alignment, margins, blending mode and
 * opacity. m_params is the record that GetValue returns, and the controls mirror it. A user's edit
 * runs through a slot that changes one part of m_params and then calls Announce; SetValue goes the
 * other way and fills the controls with those slots disconnected, so nothing is announced. The
 * stream operators save and load the same record behind a text tag. No pixels are changed here.
 */
#include "KTSignWidget.h"

#include "private/KTBlendingModes.h"
#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <KTCommonComboBox.h>
#include <KTMessageBox.h>
#include <VLApplication.h>
#include <VLDiagnostics.h>
#include <VLFileDialog.h>
#include <VLImageFileManager.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

namespace {

constexpr const char* kSignTag = "VLSign 1.00000";
constexpr const char* kSignContext = "SignWidget";

// The range limits what the box can hold, so setValue(1200) ends as 999. The caller still has to
// place the box in a layout.
VLSpinBox* SignMarginBox(QWidget* parent, const char* name, const char* tip)
{
    auto* box = new VLSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 999);
    box->setToolTip(QCoreApplication::translate(kSignContext, tip));
    return box;
}

} // namespace

// The tag goes first so that Read can turn away a foreign record before it touches a field. The
// order of the fields is the format itself: a change here needs the same change in Read, or saved
// records no longer load.
bool KTSignWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kSignTag))
        return false;
    stream << alignment << margins << fileName << blendMode << opacity;
    return stream.status() == QDataStream::Ok;
}

// Reads straight into the members, so a false result can leave some of them already overwritten.
// operator>> covers this by putting the defaults back.
bool KTSignWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kSignTag))
        return false;
    stream >> alignment >> margins >> fileName >> blendMode >> opacity;
    // A stored opacity of 250 becomes 100 and one of -5 becomes 0, which matches the range of the
    // slider and the spin box.
    opacity = KTTuningForms::Clamped<qint32>(opacity, 0, 100);
    return stream.status() == QDataStream::Ok;
}

// QString treats a null string as equal to an empty one, so the extra isNull test is what tells a
// record without a name from one whose name is "".
bool KTSignWidget::Params::operator==(const Params& other) const
{
    return alignment == other.alignment && fileName == other.fileName && fileName.isNull() == other.fileName.isNull()
           && margins == other.margins && blendMode == other.blendMode && opacity == other.opacity;
}

// The stream is handed back after a failure too, so a caller learns of it from the log or from the
// stream's status.
QDataStream& operator<<(QDataStream& stream, const KTSignWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write sign data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTSignWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read sign data error."));
        // Drops whatever Read had filled in before it failed, so the caller gets either a whole
        // record or the defaults, not a mix.
        params = KTSignWidget::Params();
    }
    return stream;
}

// Records keep the mode while the combo box works with positions. OnBlendingModeChanged converts
// this way, and SetValue converts back through BlendingModeToIndex.
int KTSignWidget::BlendingIndexToMode(int index)
{
    return KTBlendingModes::IndexToMode(index);
}

int KTSignWidget::BlendingModeToIndex(int mode)
{
    return KTBlendingModes::ModeToIndex(mode);
}

KTSignWidget::KTSignWidget(QWidget* parent, Qt::WindowFlags flags) : KTAdjustmentWidget(false, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kSignContext, 275, 333, "Sign");
    auto* grid = new QGridLayout(content);
    grid->setVerticalSpacing(9);
    grid->addWidget(KTTuningForms::MakeLabel(content, "label", kSignContext, "Sign image:"), 0, 0);
    m_file = new QLineEdit(content);
    m_file->setObjectName(QStringLiteral("m_pImageFileName"));
    // Enter ends the field's edit; the dialog around must not take it.
    m_file->installEventFilter(this);
    grid->addWidget(m_file, 0, 1);
    m_select = new QPushButton(QStringLiteral("..."), content);
    m_select->setObjectName(QStringLiteral("m_pSelectAnImage"));
    m_select->setFixedSize(22, 22);
    m_select->setToolTip(tr("Choose an image..."));
    grid->addWidget(m_select, 0, 2);

    auto* alignmentBox = new QGroupBox(QCoreApplication::translate(kSignContext, "Alignment"), content);
    auto* alignmentGrid = new QGridLayout(alignmentBox);
    alignmentGrid->setHorizontalSpacing(4);
    alignmentGrid->setContentsMargins(9, 12, 9, 9);
    alignmentGrid->addWidget(KTTuningForms::MakeLabel(alignmentBox, "label_2", kSignContext, "Horizontal:"), 0, 0);
    m_horizontal = new KTCommonComboBox(alignmentBox);
    m_horizontal->setObjectName(QStringLiteral("m_pHrzAlignment"));
    m_horizontal->addItems({tr("Left"), tr("Center"), tr("Right")});
    m_horizontal->setToolTip(tr("Set Horizontal Alignment"));
    alignmentGrid->addWidget(m_horizontal, 0, 1, 1, 3);
    alignmentGrid->addWidget(KTTuningForms::MakeLabel(alignmentBox, "label_3", kSignContext, "Vertical:"), 1, 0);
    m_vertical = new KTCommonComboBox(alignmentBox);
    m_vertical->setObjectName(QStringLiteral("m_pVrtAlignment"));
    m_vertical->addItems({tr("Top"), tr("Center"), tr("Bottom")});
    m_vertical->setToolTip(tr("Set Vertical Alignment"));
    alignmentGrid->addWidget(m_vertical, 1, 1, 1, 3);
    alignmentGrid->addWidget(KTTuningForms::MakeLabel(alignmentBox, "label_4", kSignContext, "Margins:"), 3, 0);
    m_top = SignMarginBox(alignmentBox, "m_pTopMargin", "Set Top Margin");
    m_left = SignMarginBox(alignmentBox, "m_pLeftMargin", "Set Left Margin");
    m_right = SignMarginBox(alignmentBox, "m_pRightMargin", "Set Right Margin");
    m_bottom = SignMarginBox(alignmentBox, "m_pBottomMargin", "Set Bottom Margin");
    // The four boxes form a cross around the cell at row 3, column 2, so each margin sits on the
    // side it controls.
    alignmentGrid->addWidget(m_top, 2, 2);
    alignmentGrid->addWidget(m_left, 3, 1);
    alignmentGrid->addWidget(m_right, 3, 3);
    alignmentGrid->addWidget(m_bottom, 4, 2);
    grid->addWidget(alignmentBox, 1, 0, 1, 3);

    auto* blendingBox = new QGroupBox(QCoreApplication::translate(kSignContext, "Blending"), content);
    auto* blendingGrid = new QGridLayout(blendingBox);
    blendingGrid->setHorizontalSpacing(4);
    blendingGrid->setVerticalSpacing(6);
    blendingGrid->setContentsMargins(9, 12, 9, 9);
    blendingGrid->addWidget(KTTuningForms::MakeLabel(blendingBox, "label_5", kSignContext, "Mode:"), 0, 0);
    m_blend = new KTCommonComboBox(blendingBox);
    m_blend->setObjectName(QStringLiteral("m_pBlendCombo"));
    KTBlendingModes::Fill(m_blend, kSignContext);
    blendingGrid->addWidget(m_blend, 0, 1, 1, 2);
    blendingGrid->addWidget(KTTuningForms::MakeLabel(blendingBox, "label_6", kSignContext, "Opacity:"), 1, 0);
    m_opacitySlider = new VLSlider(Qt::Horizontal, blendingBox);
    m_opacitySlider->setObjectName(QStringLiteral("m_pOpacitySlider"));
    m_opacitySlider->setRange(0, 100);
    m_opacitySlider->setValue(100);
    blendingGrid->addWidget(m_opacitySlider, 1, 1);
    m_opacity = new VLSpinBox(blendingBox);
    m_opacity->setObjectName(QStringLiteral("m_pOpacitySpn"));
    m_opacity->setRange(0, 100);
    // Slider and box both start at 100 before they are linked, so they agree even if the first
    // SetValue brings no change and therefore no signal.
    m_opacity->setValue(100);
    m_opacity->setSuffix(QStringLiteral("%"));
    blendingGrid->addWidget(m_opacity, 1, 2);
    grid->addWidget(blendingBox, 2, 0, 1, 3);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    // These two links stay out of m_connections, so they keep working while SetValue has the slots
    // disconnected. They cannot loop, because setValue with the value already held emits nothing.
    // Only the box leads to OnOpacityChanged, so one slider step is announced once.
    connect(m_opacitySlider, &QSlider::valueChanged, m_opacity, &QSpinBox::setValue);
    connect(m_opacity, QOverload<int>::of(&QSpinBox::valueChanged), m_opacitySlider, &QSlider::setValue);
    // Without these calls Tab would follow the order of creation. Here the left and right margins
    // come after the horizontal choice, and the top and bottom margins after the vertical one.
    QWidget::setTabOrder(m_file, m_select);
    QWidget::setTabOrder(m_select, m_horizontal);
    QWidget::setTabOrder(m_horizontal, m_left);
    QWidget::setTabOrder(m_left, m_right);
    QWidget::setTabOrder(m_right, m_vertical);
    QWidget::setTabOrder(m_vertical, m_top);
    QWidget::setTabOrder(m_top, m_bottom);
    QWidget::setTabOrder(m_bottom, m_blend);
    QWidget::setTabOrder(m_blend, m_opacitySlider);
    QWidget::setTabOrder(m_opacitySlider, m_opacity);
    // Besides showing the defaults, this makes the first call to Connect; until then no edit
    // reaches m_params.
    SetValue(Params());
}

KTSignWidget::~KTSignWidget() = default;

KTSignWidget::Params KTSignWidget::GetValue() const
{
    return m_params;
}

// Must be paired with Disconnect: a second call without it would connect each slot twice and
// announce every edit twice.
void KTSignWidget::Connect()
{
    m_connections << connect(m_select, &QPushButton::clicked, this, &KTSignWidget::OnSelectFileName);
    m_connections << connect(m_file, &QLineEdit::editingFinished, this, &KTSignWidget::OnFileNameEdited);
    m_connections << connect(m_horizontal, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                             &KTSignWidget::OnHorizontalAlignmentChanged);
    m_connections << connect(m_vertical, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                             &KTSignWidget::OnVerticalAlignmentChanged);
    const auto changed = QOverload<int>::of(&QSpinBox::valueChanged);
    m_connections << connect(m_left, changed, this, &KTSignWidget::OnLeftMarginChanged);
    m_connections << connect(m_right, changed, this, &KTSignWidget::OnRightMarginChanged);
    m_connections << connect(m_top, changed, this, &KTSignWidget::OnTopMarginChanged);
    m_connections << connect(m_bottom, changed, this, &KTSignWidget::OnBottomMarginChanged);
    m_connections << connect(m_opacity, changed, this, &KTSignWidget::OnOpacityChanged);
    m_connections << connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                             &KTSignWidget::OnBlendingModeChanged);
}

void KTSignWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

// Shows the first flag that matches, in the order left, center, right. With none of them set, the
// box shows Left, and since SetValue calls this with the slots disconnected, the flags in m_params
// stay as given.
void KTSignWidget::SetHorizontalAlignment(Qt::Alignment alignment)
{
    m_horizontal->setCurrentIndex(alignment & Qt::AlignLeft      ? 0
                                  : alignment & Qt::AlignHCenter ? 1
                                  : alignment & Qt::AlignRight   ? 2
                                                                 : 0);
}

void KTSignWidget::SetVerticalAlignment(Qt::Alignment alignment)
{
    m_vertical->setCurrentIndex(alignment & Qt::AlignTop       ? 0
                                : alignment & Qt::AlignVCenter ? 1
                                : alignment & Qt::AlignBottom  ? 2
                                                               : 0);
}

// Fills the record and the controls without a signal; callers that want listeners told, such as
// Reset, call Announce afterwards.
void KTSignWidget::SetValue(const Params& params)
{
    // With the slots still connected, each setter below would write back to m_params and announce
    // a panel that is only half filled.
    Disconnect();
    m_params = params;
    m_file->setText(params.fileName);
    SetHorizontalAlignment(Qt::Alignment(params.alignment));
    SetVerticalAlignment(Qt::Alignment(params.alignment));
    m_left->setValue(params.margins.left());
    m_top->setValue(params.margins.top());
    m_right->setValue(params.margins.right());
    m_bottom->setValue(params.margins.bottom());
    m_opacity->setValue(params.opacity);
    m_blend->setCurrentIndex(BlendingModeToIndex(params.blendMode));
    Connect();
}

// Call this after m_params is updated, because slots connected directly run inside the emit and
// may ask for GetValue at once.
void KTSignWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KTSignWidget::OnHorizontalAlignmentChanged(int index)
{
    // These are Qt's alignment bits: 0x01 left, 0x02 right, 0x04 horizontal center. The list order
    // differs from the bit order, hence the mapping.
    const int flag = index == 1 ? 0x04 : index == 2 ? 0x02 : 0x01;
    // 0x1F covers the horizontal bits, so the vertical choice survives. From left and top, 0x21,
    // index 2 gives 0x20 | 0x02 = 0x22, right and top.
    m_params.alignment = (m_params.alignment & ~0x1F) | flag;
    Announce();
}

void KTSignWidget::OnVerticalAlignmentChanged(int index)
{
    const int flag = index == 1 ? 0x80 : index == 2 ? 0x40 : 0x20;
    // 0x1E0 covers the vertical bits. From 0x22, right and top, index 1 gives 0x02 | 0x80 = 0x82,
    // right and vertically centered.
    m_params.alignment = (m_params.alignment & ~0x1E0) | flag;
    Announce();
}

void KTSignWidget::OnLeftMarginChanged(int value)
{
    m_params.margins.setLeft(value);
    Announce();
}

void KTSignWidget::OnRightMarginChanged(int value)
{
    m_params.margins.setRight(value);
    Announce();
}

void KTSignWidget::OnTopMarginChanged(int value)
{
    m_params.margins.setTop(value);
    Announce();
}

void KTSignWidget::OnBottomMarginChanged(int value)
{
    m_params.margins.setBottom(value);
    Announce();
}

void KTSignWidget::OnOpacityChanged(int value)
{
    m_params.opacity = value;
    Announce();
}

void KTSignWidget::OnBlendingModeChanged(int index)
{
    m_params.blendMode = BlendingIndexToMode(index);
    Announce();
}

// Returns one name at most. An empty list means that the user cancelled or that there is no filter
// for readable images, in which case no dialog opens.
QStringList KTSignWidget::GetOpenFileNames()
{
    const QString filter = VLImageFileManager::GetFilterForRead();
    if (filter.isEmpty())
        return {};
    // Starts in the folder of the file now in the field, or in the application's open path when
    // the field is empty.
    const QString folder =
        m_file->text().isEmpty() ? VLApplication::GetPathOpen() : QFileInfo(m_file->text()).absolutePath();
    const QString chosen = VLFileDialog::GetOpenFileName(tr("Select an image"), folder, filter);
    return chosen.isEmpty() ? QStringList() : QStringList{chosen};
}

void KTSignWidget::OnSelectFileName()
{
    const QStringList names = GetOpenFileNames();
    if (names.isEmpty())
        return;
    // setText does not emit editingFinished, so the record has to be updated and announced here as
    // well.
    m_file->setText(names.first());
    m_params.fileName = names.first();
    Announce();
}

// Runs when the field loses focus and also from eventFilter on Enter, so it must cope with being
// called again for the same text; the comparison below ends such repeats without a signal.
void KTSignWidget::OnFileNameEdited()
{
    const QString typed = m_file->text().trimmed();
    if (typed == m_params.fileName)
        return;
    if (typed.isEmpty()) {
        m_file->clear();
        // Stores a null string rather than "", since operator== tells the two apart.
        m_params.fileName = QString();
        Announce();
        return;
    }
    const QFileInfo file(typed);
    if (!file.isFile() || !file.isReadable()) {
        // The image kept shows again before the word, so the field's end of
        // edit as the message takes the focus finds nothing new.
        m_file->setText(m_params.fileName);
        KTMessageBox::Warning(this, tr("Sign"), tr("The image \"%1\" cannot be read.").arg(typed),
                              KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    // A relative name is resolved against the working directory: "logo.png" typed in /work becomes
    // "/work/logo.png". Writing it back to the field makes the next end of edit find the same text
    // and stop.
    m_params.fileName = file.absoluteFilePath();
    m_file->setText(m_params.fileName);
    Announce();
}

bool KTSignWidget::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_file && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The line edit does not get this key and so will not emit editingFinished for it; the
            // edit is finished by hand.
            OnFileNameEdited();
            m_file->selectAll();
            event->accept();
            // True keeps the key from the line edit, and the accepted event is not passed on to
            // the parent widgets.
            return true;
        }
    }
    return KTAdjustmentWidget::eventFilter(object, event);
}

// SetValue is silent, so the whole reset reaches listeners as a single announcement.
void KTSignWidget::Reset()
{
    SetValue(Params());
    Announce();
}

KTPreviewEngine::Kernel KTSignWidget::MakeJob() const
{
    // The effect draws the sign; the panel has no preview of its own.
    return [](VLImageRGBA32&, const QRect&, const std::atomic<int>*) { return true; };
}
