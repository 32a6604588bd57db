#include "KTBatchOutputCropDialog.h"

#include "KTCommonComboBox.h"
#include "VLApplication.h"
#include "VLSpecialStyle.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

const char kCropContext[] = "OutputCropWidget";

QString CropTr(const char* text)
{
    return QCoreApplication::translate(kCropContext, text);
}

QLabel* CropRowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setMinimumWidth(80);
    label->setMaximumWidth(80);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QSpinBox* CropSizeSpin(const char* name, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(1, 10000);
    spin->setSuffix(QStringLiteral(" px"));
    // 70 wide, or wide enough for "10000 px" in the theme's font.
    spin->setMaximumWidth(std::max(70, spin->fontMetrics().horizontalAdvance(QStringLiteral("10000 px")) + 30));
    return spin;
}

// Selects the first item whose flag lies in `alignment`, or none.
void CropSelectContained(QComboBox* combo, int alignment)
{
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i) {
        const int flag = combo->itemData(i, Qt::UserRole).toInt();
        if (flag != 0 && (alignment & flag) == flag)
            found = i;
    }
    combo->setCurrentIndex(found);
}

int CropCurrentFlag(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData(Qt::UserRole).toInt();
}

} // namespace

KTBatchOutputCropDialog::KTBatchOutputCropDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags)
{
    QWidget* form = Content();
    form->setObjectName(QLatin1String(kCropContext));
    form->setWindowTitle(CropTr("Crop options"));
    setWindowTitle(CropTr("Crop options"));
    auto* grid = new QGridLayout(form);
    grid->setVerticalSpacing(9);

    auto* area = new QGroupBox(CropTr("Crop area"), form);
    auto* areaGrid = new QGridLayout(area);
    m_pWidth = CropSizeSpin("m_pWidth", area);
    m_pHeight = CropSizeSpin("m_pHeight", area);
    areaGrid->addWidget(CropRowLabel(CropTr("Width:"), area), 0, 0);
    areaGrid->addWidget(m_pWidth, 0, 1);
    areaGrid->addWidget(CropRowLabel(CropTr("Height:"), area), 1, 0);
    areaGrid->addWidget(m_pHeight, 1, 1);
    areaGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(area, 0, 0);

    auto* positioning = new QGroupBox(CropTr("Crop positioning"), form);
    auto* positionGrid = new QGridLayout(positioning);
    m_pHorizontalAlignment = new KTCommonComboBox(positioning);
    m_pHorizontalAlignment->setObjectName(QStringLiteral("m_pHorizontalAlignment"));
    m_pHorizontalAlignment->setMinimumWidth(180);
    m_pVerticalAlignment = new KTCommonComboBox(positioning);
    m_pVerticalAlignment->setObjectName(QStringLiteral("m_pVerticalAlignment"));
    m_pVerticalAlignment->setMinimumWidth(180);
    positionGrid->addWidget(CropRowLabel(CropTr("Horizontal:"), positioning), 0, 0);
    positionGrid->addWidget(m_pHorizontalAlignment, 0, 1);
    positionGrid->addWidget(CropRowLabel(CropTr("Vertical:"), positioning), 1, 0);
    positionGrid->addWidget(m_pVerticalAlignment, 1, 1);
    grid->addWidget(positioning, 1, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* ok = new QPushButton(CropTr("OK"), form);
    ok->setObjectName(QStringLiteral("m_pOk"));
    ok->setMinimumWidth(80);
    ok->setDefault(true);
    auto* cancel = new QPushButton(CropTr("Cancel"), form);
    cancel->setObjectName(QStringLiteral("m_pCancel"));
    cancel->setMinimumWidth(80);
    buttons->addWidget(ok);
    buttons->addSpacing(6);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0);
    setTabOrder(m_pWidth, m_pHeight);
    setTabOrder(m_pHeight, m_pHorizontalAlignment);
    setTabOrder(m_pHorizontalAlignment, m_pVerticalAlignment);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);

    FillHorizontalAlignments();
    FillVerticalAlignments();
    connect(ok, &QPushButton::clicked, this, &KTDialog::Accept);
    connect(cancel, &QPushButton::clicked, this, &KTDialog::Reject);
    Connect(true);
    OnResetAll();
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("KTBatchOutputCropDialog"),
                                     QStringLiteral("CROPOPTIONSDIALOGSTYLE"), VLApplication::GetTheme());
}

KTBatchOutputCropDialog::~KTBatchOutputCropDialog() = default;

void KTBatchOutputCropDialog::Connect(bool on)
{
    const auto index = qOverload<int>(&QComboBox::currentIndexChanged);
    const auto value = qOverload<int>(&QSpinBox::valueChanged);
    if (on) {
        connect(m_pHorizontalAlignment, index, this, &KTBatchOutputCropDialog::OnHorizontalAlignmentChanged);
        connect(m_pVerticalAlignment, index, this, &KTBatchOutputCropDialog::OnVerticalAlignmentChanged);
        connect(m_pWidth, value, this, &KTBatchOutputCropDialog::OnWidthChanged);
        connect(m_pHeight, value, this, &KTBatchOutputCropDialog::OnHeightChanged);
    } else {
        disconnect(m_pHorizontalAlignment, index, this, &KTBatchOutputCropDialog::OnHorizontalAlignmentChanged);
        disconnect(m_pVerticalAlignment, index, this, &KTBatchOutputCropDialog::OnVerticalAlignmentChanged);
        disconnect(m_pWidth, value, this, &KTBatchOutputCropDialog::OnWidthChanged);
        disconnect(m_pHeight, value, this, &KTBatchOutputCropDialog::OnHeightChanged);
    }
}

void KTBatchOutputCropDialog::FillHorizontalAlignments()
{
    m_pHorizontalAlignment->clear();
    m_pHorizontalAlignment->addItem(CropTr("Left"), int(Qt::AlignLeft));
    m_pHorizontalAlignment->addItem(CropTr("Center"), int(Qt::AlignHCenter));
    m_pHorizontalAlignment->addItem(CropTr("Right"), int(Qt::AlignRight));
}

void KTBatchOutputCropDialog::FillVerticalAlignments()
{
    m_pVerticalAlignment->clear();
    m_pVerticalAlignment->addItem(CropTr("Top"), int(Qt::AlignTop));
    m_pVerticalAlignment->addItem(CropTr("Center"), int(Qt::AlignVCenter));
    m_pVerticalAlignment->addItem(CropTr("Bottom"), int(Qt::AlignBottom));
}

KTBatchOutputSettings::Crop KTBatchOutputCropDialog::GetCrop() const
{
    KTBatchOutputSettings::Crop crop;
    crop.alignment = CropCurrentFlag(m_pHorizontalAlignment) | CropCurrentFlag(m_pVerticalAlignment);
    crop.size = QSize(m_pWidth->value(), m_pHeight->value());
    crop.type = KTBatchOutputSettings::CustomCrop;
    return crop;
}

void KTBatchOutputCropDialog::SetCrop(const KTBatchOutputSettings::Crop& crop)
{
    m_crop = crop;
    OnResetAll();
}

void KTBatchOutputCropDialog::OnResetAll()
{
    Connect(false);
    CropSelectContained(m_pHorizontalAlignment, m_crop.alignment);
    CropSelectContained(m_pVerticalAlignment, m_crop.alignment);
    m_pWidth->setValue(m_crop.size.width());
    m_pHeight->setValue(m_crop.size.height());
    Connect(true);
    emit DataChanged();
}

void KTBatchOutputCropDialog::OnHorizontalAlignmentChanged(int)
{
    emit DataChanged();
}

void KTBatchOutputCropDialog::OnVerticalAlignmentChanged(int)
{
    emit DataChanged();
}

void KTBatchOutputCropDialog::OnWidthChanged(int)
{
    emit DataChanged();
}

void KTBatchOutputCropDialog::OnHeightChanged(int)
{
    emit DataChanged();
}
