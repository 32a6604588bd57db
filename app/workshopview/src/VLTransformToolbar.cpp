/*
 * Builds a one-row option bar that shows a transformation as text: a reference point control,
 * seven read-only boxes with captions, and commit and cancel buttons. Values come in as ready-made
 * strings through the setters and are parsed back to numbers by the getters, so the box text
 * itself is the stored state. The constructor builds the widgets first and then routes button
 * clicks and reference point changes to Commit, Cancel and TransformationCenterChanged. Setters
 * and getters use the widgets without null checks and rely on that construction.
 */
#include "VLTransformToolbar.h"

#include "VLOptionBarForm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Translation context for the bar's texts. It differs from the class name, so tr() would look
// elsewhere; changing the string makes lookups miss and the source text appear untranslated.
const char kTransformContext[] = "TransformToolBar";

// The tooltip must be passed as untranslated source text, because it is the lookup key.
QLabel* ReadoutCaption(QWidget* parent, const char* name, const char* text, const char* toolTip)
{
    QLabel* label = VLOptionBarForm::Caption(parent, name, kTransformContext, text);
    label->setToolTip(QCoreApplication::translate(kTransformContext, toolTip));
    return label;
}

// Read-only stops typing, but setText() still works and the box can still take focus, so the tab
// order set in BuildForm matters.
QLineEdit* Readout(QWidget* parent, const char* name, const char* toolTip)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setMaximumWidth(80);
    edit->setFixedHeight(24);
    edit->setToolTip(QCoreApplication::translate(kTransformContext, toolTip));
    return edit;
}

QPushButton* TransformButton(QWidget* parent, const char* name, const char* icon, const char* toolTip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    // Without a focus policy, a click leaves the keyboard focus where it was and Tab passes over
    // the button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(QCoreApplication::translate(kTransformContext, toolTip));
    return button;
}

// Parses in the C locale, so "12.5" gives 12.5 whatever the user's language. Empty text, or a
// number with a unit such as "100%", fails to parse and gives 0.0, which a caller can't tell from
// a real zero.
double ReadoutNumber(const QLineEdit* edit)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(edit->text(), &ok);
    return ok ? value : 0.0;
}

} // namespace

// Has to run before any connect() or accessor, because it assigns the member pointers they use.
// Widgets are created first and then placed from left to right, so the order of the addWidget()
// calls is the order on screen.
void VLTransformToolbar::BuildForm()
{
    using namespace VLOptionBarForm;
    QGridLayout* grid = BeginBar(this, "TransformToolBar", kTransformContext, "Form", QSize(693, 42));
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    grid->addLayout(row, 0, 0);

    m_pCenterTransform = new TransformationCenterPointControl(this);
    m_pCenterTransform->setObjectName(QStringLiteral("m_pCenterTransform"));
    m_pCenterTransform->setFixedSize(40, 40);
    m_pCenterTransform->setToolTip(QCoreApplication::translate(kTransformContext, "Set reference point location"));
    m_pXReferenceLbl = ReadoutCaption(this, "m_pXReferenceLbl", "X:", "Horizontal position of reference point");
    m_pX = Readout(this, "m_pX", "Set horizontal position");
    m_pYReferenceLbl = ReadoutCaption(this, "m_pYReferenceLbl", "Y:", "Vertical position of reference point");
    m_pY = Readout(this, "m_pY", "Set vertical position");
    m_pHScaleLbl = ReadoutCaption(this, "m_pHScaleLbl", "W:", "Horizontal scale");
    m_pWidth = Readout(this, "m_pWidth", "Set horizontal scale");
    // This caption and the one for horizontal skew both read "H:"; their tooltips tell them apart.
    m_pVScaleLbl = ReadoutCaption(this, "m_pVScaleLbl", "H:", "Vertical scale");
    m_pHeight = Readout(this, "m_pHeight", "Set vertical scale");
    m_pAngleLbl = ReadoutCaption(this, "m_pAngleLbl", "A:", "Rotation angle");
    m_pAngle = Readout(this, "m_pAngle", "Set rotation");
    m_pHSkewLbl = ReadoutCaption(this, "m_pHSkewLbl", "H:", "Horizontal skew");
    m_pHSkew = Readout(this, "m_pHSkew", "Set horizontal skew");
    m_pVSkewLbl = ReadoutCaption(this, "m_pVSkewLbl", "V:", "Vertical skew");
    m_pVSkew = Readout(this, "m_pVSkew", "Set vertical skew");
    // These four are kept in m_separators so that SetVisibilityComponents can hide them with the
    // boxes. "frame_5", added near the end of the row, is not kept and stays with the buttons.
    const char* separatorNames[4] = {"frame_4", "frame_6", "frame_7", "frame_8"};
    for (int i = 0; i < 4; ++i)
        m_separators[i] = Separator(this, separatorNames[i]);
    m_pCommit = TransformButton(this, "m_pCommit", "theme:commit_btn1.png", "Apply the transformation");
    m_pCancel = TransformButton(this, "m_pCancel", "theme:cancel_btn1.png", "Cancel the transformation");

    row->addWidget(m_pCenterTransform);
    row->addWidget(m_separators[0]);
    // The layout takes ownership of an added item, so one gap item must not be added twice.
    row->addItem(Gap(40));
    row->addWidget(m_pXReferenceLbl);
    row->addWidget(m_pX);
    row->addItem(Gap());
    row->addWidget(m_pYReferenceLbl);
    row->addWidget(m_pY);
    row->addItem(Gap());
    row->addWidget(m_separators[1]);
    row->addItem(Gap());
    row->addWidget(m_pHScaleLbl);
    row->addWidget(m_pWidth);
    row->addItem(Gap());
    row->addWidget(m_pVScaleLbl);
    row->addWidget(m_pHeight);
    row->addItem(Gap());
    row->addWidget(m_separators[2]);
    row->addItem(Gap());
    row->addWidget(m_pAngleLbl);
    row->addWidget(m_pAngle);
    row->addItem(Gap());
    row->addWidget(m_pHSkewLbl);
    row->addWidget(m_pHSkew);
    row->addItem(Gap());
    row->addWidget(m_pVSkewLbl);
    row->addWidget(m_pVSkew);
    row->addItem(Gap());
    row->addWidget(m_separators[3]);
    row->addItem(Gap());
    row->addWidget(m_pCommit);
    row->addItem(Gap());
    row->addWidget(m_pCancel);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_5"));
    // Takes up the spare width, which keeps the controls together at the left.
    row->addItem(ExpandingGap());

    // Chains the focus in reading order. A new box has to be linked between its neighbours here as
    // well as placed in the row.
    setTabOrder(m_pX, m_pY);
    setTabOrder(m_pY, m_pWidth);
    setTabOrder(m_pWidth, m_pHeight);
    setTabOrder(m_pHeight, m_pAngle);
    setTabOrder(m_pAngle, m_pHSkew);
    setTabOrder(m_pHSkew, m_pVSkew);
}

VLTransformToolbar::VLTransformToolbar(QWidget* parent) : QWidget(parent)
{
    BuildForm();
    connect(m_pCommit, &QPushButton::clicked, this, &VLTransformToolbar::Commit);
    connect(m_pCancel, &QPushButton::clicked, this, &VLTransformToolbar::Cancel);
    // StateChanged is overloaded; qOverload picks the signal that carries a ControlState.
    connect(m_pCenterTransform,
            qOverload<TransformationCenterPointControl::ControlState>(&TransformationCenterPointControl::StateChanged),
            this, &VLTransformToolbar::TransformationCenterChanged);
}

VLTransformToolbar::~VLTransformToolbar() = default;

double VLTransformToolbar::GetX() const
{
    return ReadoutNumber(m_pX);
}

double VLTransformToolbar::GetY() const
{
    return ReadoutNumber(m_pY);
}

// The horizontal scale is the text of the "W:" box, which SetWidth fills; GetVScale pairs with
// SetHeight in the same way.
double VLTransformToolbar::GetHScale() const
{
    return ReadoutNumber(m_pWidth);
}

double VLTransformToolbar::GetVScale() const
{
    return ReadoutNumber(m_pHeight);
}

double VLTransformToolbar::GetAngle() const
{
    return ReadoutNumber(m_pAngle);
}

TransformationCenterPointControl::ControlState VLTransformToolbar::GetTransformationCenter() const
{
    return m_pCenterTransform->GetState();
}

// The reference point control stands for the whole group: if its visibility already matches,
// nothing is touched. The commit and cancel buttons are left out of the list, so they stay as they
// are.
void VLTransformToolbar::SetVisibilityComponents(bool visible)
{
    if (m_pCenterTransform->isVisible() == visible)
        return;
    QWidget* const parts[] = {m_pCenterTransform, m_pAngle, m_pAngleLbl, m_pX,          m_pXReferenceLbl,
                              m_pY,               m_pYReferenceLbl, m_pHSkew, m_pHSkewLbl, m_pVSkew,
                              m_pVSkewLbl,        m_pWidth, m_pHScaleLbl, m_pHeight,    m_pVScaleLbl,
                              m_separators[0],    m_separators[1], m_separators[2], m_separators[3]};
    for (QWidget* part : parts)
        part->setVisible(visible);
}

// Shows the text as given, without checks or formatting. For GetX to return the number, it needs a
// decimal point and no unit; the same holds for the other values with a getter.
void VLTransformToolbar::SetX(const QString& text)
{
    m_pX->setText(text);
}

void VLTransformToolbar::SetY(const QString& text)
{
    m_pY->setText(text);
}

void VLTransformToolbar::SetWidth(const QString& text)
{
    m_pWidth->setText(text);
}

void VLTransformToolbar::SetHeight(const QString& text)
{
    m_pHeight->setText(text);
}

void VLTransformToolbar::SetAngle(const QString& text)
{
    m_pAngle->setText(text);
}

void VLTransformToolbar::SetHorizontalSkew(const QString& text)
{
    m_pHSkew->setText(text);
}

void VLTransformToolbar::SetVerticalSkew(const QString& text)
{
    m_pVSkew->setText(text);
}

void VLTransformToolbar::SetTransformationCenter(TransformationCenterPointControl::ControlState state)
{
    m_pCenterTransform->SetState(state);
}
