/*
 * Lets the user pick an output format and edit the options that the format's plugin offers. Each
 * format change removes the shown options widget and asks the plugin for a new one, and the same
 * plugin later reads the settings back from that widget. SetFormat follows this path by hand with
 * the signal disconnected, because the slot would start the new format with empty options.
 */
#include "KTOutputFormatEditDialog.h"

#include "KTBatchOutput.h"
#include "KTCommonComboBox.h"
#include "VLApplication.h"
#include "VLImageFileManager.h"
#include "VLImageFilePlugin.h"
#include "VLSpecialStyle.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

namespace {

const char kFormatContext[] = "OutputFormatEditDialog";

} // namespace

class KTOutputFormatEditDialogPrivate
{
public:
    explicit KTOutputFormatEditDialogPrivate(KTOutputFormatEditDialog* owner)
        : q(owner)
    {
    }

    // Takes the shown options widget away (deleted later).
    void RemoveOptionsWidget()
    {
        if (!m_pOptionsWidget)
            return;
        // Hidden first, because a widget without a parent is a window of its own.
        m_pOptionsWidget->hide();
        // Losing the parent also takes the widget out of the host layout at once, so its successor
        // gets the cell to itself.
        m_pOptionsWidget->setParent(nullptr);
        // Deletion waits for the event loop, so a signal handler of the widget that is still
        // running can finish.
        m_pOptionsWidget->deleteLater();
        m_pOptionsWidget = nullptr;
        m_pPlugin = nullptr;
    }

    // Expects RemoveOptionsWidget to have run before. If the manager, the plugin or the widget is
    // lacking, it returns with both pointers still null and the options area stays empty.
    void ShowOptionsWidget(const QString& format, const QByteArray& options)
    {
        VLImageFileManager* manager = VLImageFileManager::GetInstance();
        if (!manager)
            return;
        VLImageFilePlugin* plugin = manager->GetPluginForRead(format);
        if (!plugin)
            return;
        QWidget* widget = plugin->CreateCompressionWidget(format, options);
        if (!widget)
            return;
        m_pOptionsWidget = widget;
        m_pPlugin = plugin;
        // The new parent takes ownership, so the widget goes with the dialog if it is not removed
        // earlier.
        widget->setParent(m_pSettingsContent);
        // The cast relies on the constructor giving m_pSettingsContent a QGridLayout.
        static_cast<QGridLayout*>(m_pSettingsContent->layout())->addWidget(widget, 0, 0);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        widget->show();
    }

    QByteArray ShownSettings() const
    {
        // No options widget means no settings, which callers receive as an empty array.
        if (!m_pOptionsWidget || !m_pPlugin)
            return QByteArray();
        bool ok = false;
        return m_pPlugin->GetCompressionSettings(m_pOptionsWidget, &ok);
    }

    KTOutputFormatEditDialog* q;
    QLabel* label = nullptr;
    KTCommonComboBox* m_pOutputFormat = nullptr;
    QWidget* m_pSettingsContent = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    // This pointer and m_pPlugin are set and cleared together; the plugin is the one that created
    // the widget and can read it.
    QWidget* m_pOptionsWidget = nullptr;
    VLImageFilePlugin* m_pPlugin = nullptr;
};

KTOutputFormatEditDialog::KTOutputFormatEditDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags)
    , d(new KTOutputFormatEditDialogPrivate(this))
{
    // The dialog follows its size hint, so it grows and shrinks with the options widget of the
    // chosen format.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    QWidget* form = Content();
    form->setObjectName(QLatin1String(kFormatContext));
    const QString title = QCoreApplication::translate(kFormatContext, "Output format edit");
    form->setWindowTitle(title);
    setWindowTitle(title);
    auto* grid = new QGridLayout(form);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    QMargins margins = top->contentsMargins();
    margins.setBottom(10);
    top->setContentsMargins(margins);
    d->label = new QLabel(QCoreApplication::translate(kFormatContext, "Output format:"), form);
    d->label->setObjectName(QStringLiteral("label"));
    d->label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    d->m_pOutputFormat = new KTCommonComboBox(form);
    d->m_pOutputFormat->setObjectName(QStringLiteral("m_pOutputFormat"));
    top->addWidget(d->label);
    top->addWidget(d->m_pOutputFormat);
    grid->addLayout(top, 0, 0);
    d->m_pSettingsContent = new QWidget(form);
    d->m_pSettingsContent->setObjectName(QStringLiteral("m_pSettingsContent"));
    auto* host = new QGridLayout(d->m_pSettingsContent);
    host->setSpacing(0);
    host->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(d->m_pSettingsContent, 1, 0);
    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    d->m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, form);
    d->m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    bottom->addWidget(d->m_pButtonBox);
    grid->addLayout(bottom, 2, 0);

    connect(d->m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(d->m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    // Connected before the list is filled, so the first entry added becomes current and already
    // runs OnFormatChanged. That slot needs m_pSettingsContent, which is why the filling comes
    // last.
    connect(d->m_pOutputFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KTOutputFormatEditDialog::OnFormatChanged);
    resize(350, sizeHint().height());

    if (const VLImageFileManager* manager = VLImageFileManager::GetInstance()) {
        // The entry for the original format has to come first: both GetCompressionSettings methods
        // answer index 0 with an empty array, without asking a plugin.
        d->m_pOutputFormat->addItem(KTBatchOutputSettings::GetOriginalFormatName());
        for (const QString& extension : manager->GetSupportedWriteFormats()) {
            const QString upper = extension.toUpper();
            // Comparing the upper-case form leaves this format out however the manager spells it.
            if (upper != QLatin1String("VELX"))
                d->m_pOutputFormat->addItem(upper);
        }
    }
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("KTOutputFormatEditDialog"),
                                     QStringLiteral("FORMATDIALOGSTYLE"), VLApplication::GetTheme());
}

KTOutputFormatEditDialog::~KTOutputFormatEditDialog()
{
    delete d;
}

QString KTOutputFormatEditDialog::GetCompressionDesc(const QString& format, const QByteArray& options)
{
    const VLImageFileManager* manager = VLImageFileManager::GetInstance();
    VLImageFilePlugin* plugin = manager ? manager->GetPluginForRead(format) : nullptr;
    const QString description = plugin ? plugin->GetCompressionDesc(format, options) : QString();
    // With format "JPG" and description "quality 90" the result is "JPG, quality 90"; without a
    // plugin or description it is just "JPG".
    return description.isEmpty() ? format : QStringLiteral("%1, %2").arg(format, description);
}

QByteArray KTOutputFormatEditDialog::GetCompressionSettings(const QString& format) const
{
    // The entry text must match exactly, so "jpg" does not find "JPG". A format that is not listed
    // gives an empty array.
    for (int i = 0; i < d->m_pOutputFormat->count(); ++i)
        if (d->m_pOutputFormat->itemText(i) == format)
            return i == 0 ? QByteArray() : d->ShownSettings();
    return QByteArray();
}

QByteArray KTOutputFormatEditDialog::GetCompressionSettings() const
{
    return d->m_pOutputFormat->currentIndex() <= 0 ? QByteArray() : d->ShownSettings();
}

QString KTOutputFormatEditDialog::GetFormat() const
{
    return d->m_pOutputFormat->currentIndex() < 0 ? QString() : d->m_pOutputFormat->currentText();
}

void KTOutputFormatEditDialog::SetFormat(const QString& format, const QByteArray& options)
{
    // The original format is passed in as an identifier, but the list shows its display name, so
    // it is translated before the search.
    const QString text =
        format == KTBatchOutputSettings::GetOriginalFormat() ? KTBatchOutputSettings::GetOriginalFormatName() : format;
    // MatchFixedString ignores case, so "jpg" finds "JPG". An unknown format gives -1, which
    // clears the selection and leaves no options widget.
    const int index = d->m_pOutputFormat->findData(text, Qt::DisplayRole, Qt::MatchFixedString);
    // While connected, the slot would build a widget with empty options as soon as the index
    // changed.
    disconnect(d->m_pOutputFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
               &KTOutputFormatEditDialog::OnFormatChanged);
    d->m_pOutputFormat->setCurrentIndex(index);
    connect(d->m_pOutputFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KTOutputFormatEditDialog::OnFormatChanged);
    d->RemoveOptionsWidget();
    if (index >= 0)
        d->ShowOptionsWidget(d->m_pOutputFormat->itemText(index), options);
}

void KTOutputFormatEditDialog::RemoveOriginalFormat()
{
    disconnect(d->m_pOutputFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
               &KTOutputFormatEditDialog::OnFormatChanged);
    // Relies on the original format still being the first entry, so call this once at most. The
    // options area does not follow the selection here; a later SetFormat brings both in line.
    d->m_pOutputFormat->removeItem(0);
    connect(d->m_pOutputFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KTOutputFormatEditDialog::OnFormatChanged);
}

void KTOutputFormatEditDialog::SetFormatsVisibility(bool visible)
{
    // Only the format row disappears; the options of the current format remain editable.
    d->label->setVisible(visible);
    d->m_pOutputFormat->setVisible(visible);
}

void KTOutputFormatEditDialog::OnFormatChanged(int index)
{
    d->RemoveOptionsWidget();
    // A newly picked format starts from empty options. The index is -1 when nothing is selected.
    if (index != -1)
        d->ShowOptionsWidget(d->m_pOutputFormat->itemText(index), QByteArray());
}
