#include "KTFileNamingDialog.h"

#include "KTCommonComboBox.h"
#include "VLApplication.h"
#include "VLSpecialStyle.h"

#include <QCoreApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

namespace {

const char kNamingTemplateContext[] = "NamingTemplate";
const char kNamingFormContext[] = "FileNaming";
const char kNamingDialogContext[] = "KTFileNamingDialog";
constexpr int kNamingSeparatorRole = Qt::UserRole + 1;

QSpinBox* NamingNumberSpin(const char* name, int low, int high, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setRange(low, high);
    spin->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return spin;
}

QLabel* NamingRightLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void NamingFillSeparators(QComboBox* combo)
{
    combo->addItem(QCoreApplication::translate(kNamingFormContext, "Empty"));
    combo->setItemData(combo->count() - 1, QString(), kNamingSeparatorRole);
    combo->addItem(QCoreApplication::translate(kNamingFormContext, "Underline"));
    combo->setItemData(combo->count() - 1, QStringLiteral("_"), kNamingSeparatorRole);
    combo->addItem(QCoreApplication::translate(kNamingFormContext, "Dot"));
    combo->setItemData(combo->count() - 1, QStringLiteral("."), kNamingSeparatorRole);
    combo->addItem(QCoreApplication::translate(kNamingFormContext, "Dash"));
    combo->setItemData(combo->count() - 1, QStringLiteral("-"), kNamingSeparatorRole);
}

QString NamingSeparatorOf(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData(kNamingSeparatorRole).toString();
}

void NamingSelectSeparator(QComboBox* combo, const QString& separator)
{
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i)
        if (combo->itemData(i, kNamingSeparatorRole).toString() == separator)
            found = i;
    combo->setCurrentIndex(found);
}

} // namespace

// ---- one naming part ----------------------------------------------------------

KTNamingTemplate::KTNamingTemplate(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QLatin1String(kNamingTemplateContext));
    m_outer = new QGridLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_pType = new KTCommonComboBox(this);
    m_pType->setObjectName(QStringLiteral("m_pType"));
    m_pType->setMinimumWidth(110);
    for (const char* text : { "Original", "Number", "Date", "Time", "Custom", "Empty" })
        m_pType->addItem(QCoreApplication::translate(kNamingTemplateContext, text));
    m_outer->addWidget(m_pType, 0, 0);
    m_inner = new QGridLayout;
    m_pStartLabel = NamingRightLabel("m_pStartLabel", QCoreApplication::translate(kNamingTemplateContext, "Start at:"), this);
    m_pStartSpin = NamingNumberSpin("m_pStartSpin", 0, 999999999, this);
    m_pDigitsLabel = NamingRightLabel("m_pDigitsLabel", QCoreApplication::translate(kNamingTemplateContext, "Digits:"), this);
    m_pDigitsSpin = NamingNumberSpin("m_pDigitsSpin", 1, 10, this);
    m_inner->addWidget(m_pStartLabel, 0, 0);
    m_inner->addWidget(m_pStartSpin, 0, 1);
    m_inner->addWidget(m_pDigitsLabel, 1, 0);
    m_inner->addWidget(m_pDigitsSpin, 1, 1);
    m_outer->addLayout(m_inner, 1, 0);
    m_pCustomEdit = new QLineEdit(this);
    m_pCustomEdit->setObjectName(QStringLiteral("m_pCustomEdit"));
    m_outer->addWidget(m_pCustomEdit, 2, 0);
    m_outer->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    m_pCustomEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\w+")), this));
    for (QWidget* widget : { static_cast<QWidget*>(m_pCustomEdit), static_cast<QWidget*>(m_pDigitsLabel),
                             static_cast<QWidget*>(m_pDigitsSpin), static_cast<QWidget*>(m_pStartLabel),
                             static_cast<QWidget*>(m_pStartSpin) })
        widget->hide();
    connect(m_pType, qOverload<int>(&QComboBox::currentIndexChanged), this, &KTNamingTemplate::OnTypeChanged);
    connect(m_pCustomEdit, &QLineEdit::textChanged, this, &KTNamingTemplate::OnCustomTextChanged);
    connect(m_pStartSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KTNamingTemplate::OnNumberChanged);
    connect(m_pDigitsSpin, qOverload<int>(&QSpinBox::valueChanged), this, &KTNamingTemplate::OnDigitsChanged);
}

KTNamingTemplate::~KTNamingTemplate() = default;

int KTNamingTemplate::GetType() const
{
    return m_pType->currentIndex();
}

int KTNamingTemplate::GetStartNumber() const
{
    return m_pStartSpin->value();
}

int KTNamingTemplate::GetDigitsCount() const
{
    return m_pDigitsSpin->value();
}

QString KTNamingTemplate::GetCustomString() const
{
    return m_pCustomEdit->text();
}

void KTNamingTemplate::SetType(int type)
{
    m_pType->setCurrentIndex(type >= 0 && type < m_pType->count() ? type : -1);
}

void KTNamingTemplate::SetStartNumber(int number)
{
    m_pStartSpin->setValue(number);
}

void KTNamingTemplate::SetDigitsCount(int count)
{
    m_pDigitsSpin->setValue(count);
}

void KTNamingTemplate::SetCustomString(const QString& text)
{
    m_pCustomEdit->setText(text);
}

QSize KTNamingTemplate::sizeHint() const
{
    const QMargins outer = m_outer->contentsMargins();
    const QMargins inner = m_inner->contentsMargins();
    const int spacing = std::max(0, m_outer->spacing());
    const int innerSpacing = std::max(0, m_inner->spacing());
    const int height = m_pType->sizeHint().height() + m_pStartSpin->sizeHint().height()
        + m_pDigitsSpin->sizeHint().height() + 2 * spacing + innerSpacing + outer.top() + outer.bottom() + inner.top()
        + inner.bottom();
    const int sides = outer.left() + outer.right() + inner.left() + inner.right() + innerSpacing;
    const int width = std::max({ m_pType->sizeHint().width() + outer.left() + outer.right(),
                                 m_pStartLabel->sizeHint().width() + m_pStartSpin->sizeHint().width() + sides,
                                 m_pDigitsLabel->sizeHint().width() + m_pDigitsSpin->sizeHint().width() + sides });
    return QSize(width, height);
}

void KTNamingTemplate::OnTypeChanged(int type)
{
    const bool number = type == KTBatchOutputSettings::Number;
    const bool custom = type == KTBatchOutputSettings::Custom;
    m_pStartLabel->setVisible(number);
    m_pStartSpin->setVisible(number);
    m_pDigitsLabel->setVisible(number);
    m_pDigitsSpin->setVisible(number);
    m_pCustomEdit->setVisible(custom);
    emit DataChanged();
}

void KTNamingTemplate::OnCustomTextChanged(const QString&)
{
    emit DataChanged();
}

void KTNamingTemplate::OnNumberChanged(int)
{
    emit DataChanged();
}

void KTNamingTemplate::OnDigitsChanged(int)
{
    emit DataChanged();
}

// ---- the dialog -------------------------------------------------------------------

class KTFileNamingDialogPrivate
{
public:
    KTNamingTemplate* m_pPrefix = nullptr;
    KTNamingTemplate* m_pName = nullptr;
    KTNamingTemplate* m_pSuffix = nullptr;
    KTCommonComboBox* m_pPrefixSeparator = nullptr;
    KTCommonComboBox* m_pSuffixSeparator = nullptr;
    QLabel* m_pExampleString = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    QString format;
};

namespace {

KTCommonComboBox* NamingSeparatorCombo(const char* name, QWidget* parent)
{
    auto* combo = new KTCommonComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumWidth(120);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    return combo;
}

QVBoxLayout* NamingColumn(QWidget* widget)
{
    auto* column = new QVBoxLayout;
    column->addWidget(widget);
    column->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return column;
}

} // namespace

KTFileNamingDialog::KTFileNamingDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags)
    , d(new KTFileNamingDialogPrivate)
{
    QWidget* form = Content();
    form->setObjectName(QLatin1String(kNamingFormContext));
    const QString title = QCoreApplication::translate(kNamingFormContext, "File naming");
    form->setWindowTitle(title);
    setWindowTitle(title);
    auto* grid = new QGridLayout(form);
    auto* parts = new QHBoxLayout;
    d->m_pPrefix = new KTNamingTemplate(form);
    d->m_pPrefix->setObjectName(QStringLiteral("m_pPrefix"));
    d->m_pName = new KTNamingTemplate(form);
    d->m_pName->setObjectName(QStringLiteral("m_pName"));
    d->m_pSuffix = new KTNamingTemplate(form);
    d->m_pSuffix->setObjectName(QStringLiteral("m_pSuffix"));
    d->m_pPrefixSeparator = NamingSeparatorCombo("m_pPrefixSeparator", form);
    d->m_pSuffixSeparator = NamingSeparatorCombo("m_pSuffixSeparator", form);
    parts->addWidget(d->m_pPrefix);
    parts->addLayout(NamingColumn(d->m_pPrefixSeparator));
    parts->addWidget(d->m_pName);
    parts->addLayout(NamingColumn(d->m_pSuffixSeparator));
    parts->addWidget(d->m_pSuffix);
    grid->addLayout(parts, 0, 0);
    auto* line = new QFrame(form);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0);
    auto* example = new QHBoxLayout;
    example->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    example->addWidget(new QLabel(QCoreApplication::translate(kNamingFormContext, "Example:"), form));
    d->m_pExampleString = new QLabel(form);
    d->m_pExampleString->setObjectName(QStringLiteral("m_pExampleString"));
    example->addWidget(d->m_pExampleString);
    example->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(example, 2, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    d->m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, form);
    d->m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    buttons->addWidget(d->m_pButtonBox);
    grid->addLayout(buttons, 3, 0);
    resize(450, sizeHint().height());

    connect(d->m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(d->m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    for (KTNamingTemplate* part : { d->m_pPrefix, d->m_pName, d->m_pSuffix })
        connect(part, &KTNamingTemplate::DataChanged, this, &KTFileNamingDialog::OnTemplateChanged);
    connect(d->m_pPrefixSeparator, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KTFileNamingDialog::OnSeparatorChanged);
    connect(d->m_pSuffixSeparator, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KTFileNamingDialog::OnSeparatorChanged);
    d->format = QStringLiteral("jpeg");
    NamingFillSeparators(d->m_pPrefixSeparator);
    NamingFillSeparators(d->m_pSuffixSeparator);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("KTFileNamingDialog"), QStringLiteral("FILENAMINGDIALOGSTYLE"),
                                     VLApplication::GetTheme());
}

KTFileNamingDialog::~KTFileNamingDialog()
{
    delete d;
}

KTNamingTemplate* KTFileNamingDialog::GetTemplate(NamingPart part) const
{
    switch (part) {
    case KTBatchOutputSettings::Prefix: return d->m_pPrefix;
    case KTBatchOutputSettings::Middle: return d->m_pName;
    case KTBatchOutputSettings::Suffix: return d->m_pSuffix;
    }
    return nullptr;
}

KTFileNamingDialog::NamingTemplate KTFileNamingDialog::GetType(NamingPart part) const
{
    const KTNamingTemplate* editor = GetTemplate(part);
    return editor ? NamingTemplate(editor->GetType()) : KTBatchOutputSettings::Empty;
}

void KTFileNamingDialog::SetType(NamingPart part, NamingTemplate type)
{
    if (KTNamingTemplate* editor = GetTemplate(part))
        editor->SetType(int(type));
}

int KTFileNamingDialog::GetStartNumber(NamingPart part) const
{
    const KTNamingTemplate* editor = GetTemplate(part);
    return editor ? editor->GetStartNumber() : 0;
}

void KTFileNamingDialog::SetStartNumber(NamingPart part, int number)
{
    if (KTNamingTemplate* editor = GetTemplate(part))
        editor->SetStartNumber(number);
}

int KTFileNamingDialog::GetDigitsCount(NamingPart part) const
{
    const KTNamingTemplate* editor = GetTemplate(part);
    return editor ? editor->GetDigitsCount() : 1;
}

void KTFileNamingDialog::SetDigitsCount(NamingPart part, int count)
{
    if (KTNamingTemplate* editor = GetTemplate(part))
        editor->SetDigitsCount(count);
}

QString KTFileNamingDialog::GetCustomString(NamingPart part) const
{
    const KTNamingTemplate* editor = GetTemplate(part);
    return editor ? editor->GetCustomString() : QString();
}

void KTFileNamingDialog::SetCustomString(NamingPart part, const QString& text)
{
    if (KTNamingTemplate* editor = GetTemplate(part))
        editor->SetCustomString(text);
}

QString KTFileNamingDialog::GetPrefixSeparator() const
{
    return NamingSeparatorOf(d->m_pPrefixSeparator);
}

QString KTFileNamingDialog::GetSuffixSeparator() const
{
    return NamingSeparatorOf(d->m_pSuffixSeparator);
}

void KTFileNamingDialog::SetPrefixSeparator(const QString& separator)
{
    NamingSelectSeparator(d->m_pPrefixSeparator, separator);
}

void KTFileNamingDialog::SetSuffixSeparator(const QString& separator)
{
    NamingSelectSeparator(d->m_pSuffixSeparator, separator);
}

void KTFileNamingDialog::SetFormat(const QString& format)
{
    d->format = format;
}

QString KTFileNamingDialog::GetString(NamingTemplate type)
{
    switch (type) {
    case KTBatchOutputSettings::OriginalName: return QCoreApplication::translate(kNamingDialogContext, "original name");
    case KTBatchOutputSettings::Number: return QCoreApplication::translate(kNamingDialogContext, "number");
    case KTBatchOutputSettings::Date: return QCoreApplication::translate(kNamingDialogContext, "date");
    case KTBatchOutputSettings::Time: return QCoreApplication::translate(kNamingDialogContext, "time");
    case KTBatchOutputSettings::Custom: return QCoreApplication::translate(kNamingDialogContext, "custom");
    default: return QString();
    }
}

QString KTFileNamingDialog::GetPartExample(NamingPart part) const
{
    const KTNamingTemplate* editor = GetTemplate(part);
    if (!editor)
        return QString();
    switch (editor->GetType()) {
    case KTBatchOutputSettings::OriginalName: return QCoreApplication::translate(kNamingDialogContext, "OriginalName");
    case KTBatchOutputSettings::Number:
        return QStringLiteral("%1").arg(editor->GetStartNumber(), editor->GetDigitsCount(), 10, QLatin1Char('0'));
    case KTBatchOutputSettings::Date: return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    case KTBatchOutputSettings::Time: return QTime::currentTime().toString(QStringLiteral("hh-mm-ss"));
    case KTBatchOutputSettings::Custom: return editor->GetCustomString();
    default: return QString();
    }
}

void KTFileNamingDialog::UpdateExample()
{
    d->m_pExampleString->setText(GetPartExample(KTBatchOutputSettings::Prefix) + GetPrefixSeparator()
                                 + GetPartExample(KTBatchOutputSettings::Middle) + GetSuffixSeparator()
                                 + GetPartExample(KTBatchOutputSettings::Suffix) + QLatin1Char('.') + d->format);
}

void KTFileNamingDialog::OnTemplateChanged()
{
    UpdateExample();
}

void KTFileNamingDialog::OnSeparatorChanged(int)
{
    UpdateExample();
}
