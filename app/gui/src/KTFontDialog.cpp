/*
 * Lets the user pick a font family, size, bold, italic and underline, and turns the choice back
 * into a QFont. KTFontDialogPrivate builds the widgets in the dialog's content area and connects
 * them; the setters and getters of KTFontDialog then work directly on those widgets, so the
 * getters report what is shown at that moment. The size box holds a fixed block of presets
 * followed by typed sizes, and SetFontSize and OnSizeEditFinished both depend on the presets
 * staying in front.
 */
#include "KTFontDialog.h"

#include "KTFontDialog_p.h"

#include <KTCommonComboBox.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Serves as translation context and as object name of the content widget. Changing it detaches the
// dialog's strings from their existing translations.
const char kFontContext[] = "FontDialog";

QString FontTr(const char* text)
{
    return QCoreApplication::translate(kFontContext, text);
}

const int kPresetSizes[] = {10, 20, 30, 50, 100, 150, 200, 250, 300};
constexpr int kPresetCount = int(sizeof(kPresetSizes) / sizeof(kPresetSizes[0]));

// The button shows its letter in the style it stands for, so the flags affect only its own font.
// The letter stays untranslated while the tool tip goes through FontTr. The parent owns the
// button.
QToolButton* StyleButton(const QString& name, const char* text, const char* tip, QWidget* parent, bool bold,
                         bool italic, bool underline)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QString::fromLatin1(text));
    button->setToolTip(FontTr(tip));
    button->setFixedSize(24, 24);
    button->setCheckable(true);
    QFont font = button->font();
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    button->setFont(font);
    return button;
}

QLabel* FontRowLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(FontTr(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// Runs inside the initializer list of KTFontDialog: the KTDialog base is ready, but d is not
// assigned yet, so the setters of q must not be called from here. The widgets are children of
// content, not owned by this object.
KTFontDialogPrivate::KTFontDialogPrivate(KTFontDialog* dialog) : q(dialog)
{
    QWidget* content = q->Content();
    content->setObjectName(QString::fromLatin1(kFontContext));
    content->resize(323, 138);
    q->setWindowTitle(FontTr("Font parameters"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(18, 18, 18, 18);
    grid->setVerticalSpacing(9);

    m_pFontFamily = new KTCommonComboBox(content);
    m_pFontFamily->setObjectName(QStringLiteral("m_pFontFamily"));
    m_pFontFamily->setToolTip(FontTr("Font"));
    m_pFontFamily->setMinimumWidth(250);
    const QStringList families = QFontDatabase().families(QFontDatabase::Any);
    for (const QString& family : families)
        m_pFontFamily->addItem(family, family);
    grid->addWidget(FontRowLabel("Font: ", content), 0, 0);
    grid->addWidget(m_pFontFamily, 0, 1, 1, 3);

    auto* styles = new QHBoxLayout;
    styles->setSpacing(2);
    m_pBold = StyleButton(QStringLiteral("m_pBold"), "B", "Bold", content, true, false, false);
    m_pItalic = StyleButton(QStringLiteral("m_pItalic"), "I", "Italic", content, false, true, false);
    m_pUnderline = StyleButton(QStringLiteral("m_pUnderline"), "U", "Underline", content, true, false, true);
    styles->addWidget(m_pBold);
    styles->addWidget(m_pItalic);
    styles->addWidget(m_pUnderline);
    styles->addStretch(1);
    grid->addWidget(FontRowLabel("Style: ", content), 1, 0);
    grid->addLayout(styles, 1, 1);

    m_pFontSize = new KTCommonComboBox(content);
    m_pFontSize->setObjectName(QStringLiteral("m_pFontSize"));
    m_pFontSize->setToolTip(FontTr("Size"));
    m_pFontSize->setMinimumWidth(70);
    // Must come before the lineEdit() calls below, since a combo box that is not editable has no
    // line edit.
    m_pFontSize->setEditable(true);
    m_pFontSize->setInsertPolicy(QComboBox::InsertAtBottom);
    for (int size : kPresetSizes)
        m_pFontSize->addItem(QString::number(size), size);
    // Limits what the user can confirm by typing to 6 to 500. Text set from code through
    // setEditText is not held to this range.
    m_pFontSize->lineEdit()->setValidator(new QIntValidator(6, 500, m_pFontSize));
    QObject::connect(m_pFontSize->lineEdit(), &QLineEdit::editingFinished, q, &KTFontDialog::OnSizeEditFinished);
    grid->addWidget(FontRowLabel("Size: ", content), 1, 2);
    grid->addWidget(m_pFontSize, 1, 3);

    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, content);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    grid->addItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
    grid->addWidget(m_pButtonBox, 3, 0, 1, 4, Qt::AlignRight);
    QObject::connect(m_pButtonBox, &QDialogButtonBox::accepted, q, &KTDialog::Accept);
    QObject::connect(m_pButtonBox, &QDialogButtonBox::rejected, q, &KTDialog::Reject);
    // Ties the size of the content, and below that of the dialog if it has a layout, to the size
    // hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    if (q->layout())
        q->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTFontDialog::KTFontDialog(const QFont& initial, QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags | Qt::Window), d(new KTFontDialogPrivate(this))
{
    // Weights above 57 press the Bold button and come back from GetSelectedFont as QFont::Bold, so
    // in-between weights are not kept. In the same way an oblique font comes back as italic.
    SetBold(initial.weight() > 57);
    SetItalic(initial.style() != QFont::StyleNormal);
    SetUnderline(initial.underline());
    SetFontSize(initial.pointSize());
    SetFontFamily(initial.family());
}

KTFontDialog::KTFontDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags | Qt::Window), d(new KTFontDialogPrivate(this))
{
    SetFontSize(10);
    if (d->m_pFontFamily->count() > 0)
        d->m_pFontFamily->setCurrentIndex(0);
}

KTFontDialog::~KTFontDialog()
{
    delete d;
}

// The match is exact and case-sensitive. A family that is not listed selects the first entry, and
// an empty list leaves nothing selected.
void KTFontDialog::SetFontFamily(const QString& family)
{
    const int index = d->m_pFontFamily->findData(family, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    d->m_pFontFamily->setCurrentIndex(index >= 0 ? index : (d->m_pFontFamily->count() > 0 ? 0 : -1));
}

// A preset is selected by its index, for example 30 gives index 2. Another size, such as 12, only
// goes into the edit text and adds no entry.
void KTFontDialog::SetFontSize(int size)
{
    for (int i = 0; i < d->m_pFontSize->count(); ++i) {
        // Typed entries carry no item data and read as 0; the test on i keeps them from being
        // taken for a preset.
        if (d->m_pFontSize->itemData(i).toInt() == size && i < kPresetCount) {
            d->m_pFontSize->setCurrentIndex(i);
            return;
        }
    }
    d->m_pFontSize->setEditText(QString::number(size));
}

void KTFontDialog::SetBold(bool bold)
{
    d->m_pBold->setChecked(bold);
}

void KTFontDialog::SetItalic(bool italic)
{
    d->m_pItalic->setChecked(italic);
}

void KTFontDialog::SetUnderline(bool underline)
{
    d->m_pUnderline->setChecked(underline);
}

void KTFontDialog::OnSizeEditFinished()
{
    // The combo box appended the confirmed size at the bottom; only the
    // newest typed size stays after the presets.
    KTCommonComboBox* sizes = d->m_pFontSize;
    const int last = sizes->count() - 1;
    // Runs downwards so that removals do not shift the indexes still to visit. With nine presets
    // at 0 to 8, 12 at 9 and 14 at 10, last is 10, entry 9 is removed and 14 moves to 9.
    for (int i = last - 1; i >= kPresetCount; --i)
        sizes->removeItem(i);
}

QString KTFontDialog::GetFontFamily() const
{
    const int index = d->m_pFontFamily->currentIndex();
    return index >= 0 ? d->m_pFontFamily->itemData(index).toString() : QString();
}

// Reads the text rather than the current index, so a typed size counts even before it is added to
// the list. Text that is not a whole number gives 0.
int KTFontDialog::GetFontSize() const
{
    bool ok = false;
    const int size = d->m_pFontSize->currentText().toInt(&ok, 10);
    return ok ? size : 0;
}

bool KTFontDialog::GetBold() const
{
    return d->m_pBold->isChecked();
}

bool KTFontDialog::GetItalic() const
{
    return d->m_pItalic->isChecked();
}

bool KTFontDialog::GetUnderline() const
{
    return d->m_pUnderline->isChecked();
}

// Starts from the family alone, so other attributes of the font passed to the constructor are not
// carried over. A size of 0 or below is left out because setPointSize needs a positive value.
QFont KTFontDialog::GetSelectedFont() const
{
    QFont font(GetFontFamily());
    if (GetFontSize() > 0)
        font.setPointSize(GetFontSize());
    font.setWeight(GetBold() ? QFont::Bold : QFont::Normal);
    font.setStyle(GetItalic() ? QFont::StyleItalic : QFont::StyleNormal);
    font.setUnderline(GetUnderline());
    return font;
}
