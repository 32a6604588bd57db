/*
 * Lays out a bar that displays two points, a length and an angle, plus two buttons. It does no
 * measuring: the owner pushes finished text in through the setters, and the labels show it as it
 * is. In the other direction, button clicks are passed on through Clear and Straighten, and the
 * owner decides through the two enable setters when each button can be pressed.
 */
#include "VLRulerToolbar.h"

#include "VLOptionBarForm.h"

namespace {

const char kRulerContext[] = "RulerToolBar";

// The minimum width keeps room for a value while the label is still empty, so the row shifts less
// when short texts arrive.
QLabel* RulerReadout(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(40);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

VLRulerToolbar::VLRulerToolbar(QWidget* parent) : QWidget(parent)
{
    using namespace VLOptionBarForm;
    QHBoxLayout* row = InnerRow(BeginBar(this, "RulerToolBar", kRulerContext, "Form", QSize(738, 42)));
    int top = 0;
    int bottom = 0;
    // Only the side margins are set to zero; the top and bottom ones are read first and put back.
    // Qt accepts null for the margins that are not wanted.
    row->getContentsMargins(nullptr, &top, nullptr, &bottom);
    row->setContentsMargins(0, top, 0, bottom);
    row->addWidget(Picture(this, QStringLiteral("theme:ruler.png")));
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    // The readouts are created together here, but their place in the bar comes from the addWidget
    // calls further down.
    m_pX1Pos = RulerReadout(this, "m_pX1Pos");
    m_pY1Pos = RulerReadout(this, "m_pY1Pos");
    m_pX2Pos = RulerReadout(this, "m_pX2Pos");
    m_pY2Pos = RulerReadout(this, "m_pY2Pos");
    m_pLength = RulerReadout(this, "m_pLength");
    m_pAngle = RulerReadout(this, "m_pAngle");
    row->addWidget(Caption(this, "m_pDelimXYLbl0", kRulerContext, "x1:"));
    row->addWidget(m_pX1Pos);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pDelimXYLbl1", kRulerContext, "y1:"));
    row->addWidget(m_pY1Pos);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_3"));
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pDelimXYLbl2", kRulerContext, "x2:"));
    row->addWidget(m_pX2Pos);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pDelimXYLbl3", kRulerContext, "y2:"));
    row->addWidget(m_pY2Pos);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_6"));
    row->addItem(Gap());
    QLabel* length = Caption(this, "m_pDelimYLLbl", kRulerContext, "Length:");
    length->setTextFormat(Qt::PlainText);
    // Right alignment puts the caption next to its value, which is left aligned in the following
    // label.
    length->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(length);
    row->addWidget(m_pLength);
    row->addItem(Gap());
    QLabel* angle = Caption(this, "m_pDelimLALbl", kRulerContext, "Angle:");
    angle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(angle);
    row->addWidget(m_pAngle);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_7"));
    row->addItem(Gap());
    m_pStraighten = TextButton(this, "m_pStraighten", kRulerContext, "Straighten", "Straighten and crop the image", 80);
    m_pClear = TextButton(this, "m_pClear", kRulerContext, "Clear", "Clear ruler points", 80);
    row->addWidget(m_pStraighten);
    row->addItem(Gap());
    row->addWidget(m_pClear);
    row->addItem(Gap());
    row->addItem(ExpandingGap());
    // A click is only forwarded. The readouts keep their text until the owner calls the setters
    // again.
    connect(m_pClear, &QToolButton::clicked, this, &VLRulerToolbar::Clear);
    connect(m_pStraighten, &QToolButton::clicked, this, &VLRulerToolbar::Straighten);
}

VLRulerToolbar::~VLRulerToolbar() = default;

// The text is shown unchecked and unformatted, so any unit or rounding must already be in it; the
// same holds for the other readout setters.
void VLRulerToolbar::SetX1(const QString& text)
{
    m_pX1Pos->setText(text);
}

void VLRulerToolbar::SetY1(const QString& text)
{
    m_pY1Pos->setText(text);
}

void VLRulerToolbar::SetX2(const QString& text)
{
    m_pX2Pos->setText(text);
}

void VLRulerToolbar::SetY2(const QString& text)
{
    m_pY2Pos->setText(text);
}

void VLRulerToolbar::SetLength(const QString& text)
{
    m_pLength->setText(text);
}

void VLRulerToolbar::SetAngle(const QString& text)
{
    m_pAngle->setText(text);
}

// The constructor leaves both buttons in their default state, so an owner with nothing measured
// yet has to disable them itself.
void VLRulerToolbar::SetStraightenEnabled(bool enabled)
{
    m_pStraighten->setEnabled(enabled);
}

void VLRulerToolbar::SetClearEnabled(bool enabled)
{
    m_pClear->setEnabled(enabled);
}
