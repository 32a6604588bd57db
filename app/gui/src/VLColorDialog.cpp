/*
 * Wraps a VLColorWidget with OK and Cancel buttons in a dialog. The private class builds the
 * content and passes the widget's foreground changes on as ColorChanged, while the public methods
 * forward to the widget. The widget itself holds the colour; the dialog keeps no copy.
 */
#include "VLColorDialog.h"

#include <KTWidget.h>
#include <VLApplication.h>
#include <VLColorWidget.h>
#include <VLSpecialStyle.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLayout>

class VLColorDialogPrivate
{
public:
    // Runs while the dialog is still being constructed: the KTDialog base is ready, but the
    // dialog's d is not set yet, so only q's base may be used here.
    explicit VLColorDialogPrivate(VLColorDialog* dialog) : q(dialog)
    {
        QWidget* content = q->Content();
        content->resize(304, 402);
        content->setWindowTitle(QCoreApplication::translate("ColorDialog", "Form"));
        auto* grid = new QGridLayout(content);
        grid->setObjectName(QStringLiteral("gridLayout"));
        m_pColorWidget = new VLColorWidget(content);
        m_pColorWidget->setObjectName(QStringLiteral("m_pColorWidget"));
        m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, content);
        m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
        grid->addWidget(m_pColorWidget, 0, 0);
        grid->addWidget(m_pButtonBox, 1, 0);
        // The dialog follows its size hint and cannot be resized by the user.
        if (QLayout* layout = q->layout())
            layout->setSizeConstraint(QLayout::SetFixedSize);
        QObject::connect(m_pColorWidget, &VLColorWidget::ForegroundChanged, q, &VLColorDialog::ColorChanged);
        QObject::connect(m_pButtonBox, &QDialogButtonBox::accepted, q, &KTDialog::Accept);
        QObject::connect(m_pButtonBox, &QDialogButtonBox::rejected, q, &KTDialog::Reject);
        // Starts from the state of the application's colour panel. This is a one-time copy;
        // without an application or panel the widget keeps its own start state.
        if (VLApplication* app = VLApplication::GetInstance()) {
            if (const VLColorWidget* panel = app->GetColorWidget())
                m_pColorWidget->Restore(panel->Save());
        }
    }

    VLColorDialog* q;
    VLColorWidget* m_pColorWidget = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
};

VLColorDialog::VLColorDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags), d(std::make_unique<VLColorDialogPrivate>(this))
{
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLColorDialog"), QStringLiteral("COLORDIALOGSTYLE"),
                                     VLApplication::GetTheme());
}

// Defined here because unique_ptr needs the complete private class to delete it.
VLColorDialog::~VLColorDialog() = default;

// A visible picker panel is hidden before the dialog runs and is not shown again here.
int VLColorDialog::Exec()
{
    if (VLApplication* app = VLApplication::GetInstance()) {
        if (QWidget* picker = app->GetColorPickerPanel(); picker && picker->isVisible())
            picker->hide();
    }
    return KTDialog::Exec(true);
}

// Reads the widget as it stands, even after Cancel, so callers must check how the dialog ended.
QColor VLColorDialog::GetColor() const
{
    return d->m_pColorWidget->GetForeground();
}

void VLColorDialog::SetColor(const QColor& color)
{
    d->m_pColorWidget->SetForeground(color);
}

void VLColorDialog::SetRecentColor(const QColor& color)
{
    d->m_pColorWidget->SetRecentColor(color);
}

void VLColorDialog::UseOnlyOneControlColor()
{
    d->m_pColorWidget->UseOnlyOneControlColor();
}

VLColorWidget* VLColorDialog::ColorWidget() const
{
    return d->m_pColorWidget;
}
