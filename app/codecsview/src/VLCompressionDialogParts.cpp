/*
 * Assembles what the option dialogs share: Build places the widget made by the caller's function
 * in the dialog's content, fills that widget's footer with the check box and buttons, and connects
 * the buttons to the dialog. Afterwards the dialog asks here for the box's state and reports its
 * toggles, the first of which shows a notice.
 */
#include "VLCompressionDialogParts_p.h"

#include "VLFormatCompressionWidget.h"

#include <KTDialog.h>
#include <KTMdiArea.h>
#include <KTPopupInfo.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLayout>
#include <QMainWindow>
#include <QPixmap>

VLCompressionDialogParts::VLCompressionDialogParts() = default;

VLCompressionDialogParts::~VLCompressionDialogParts() = default;

VLFormatCompressionWidget* VLCompressionDialogParts::Build(KTDialog* dialog, const WidgetMaker& make)
{
    QWidget* content = dialog->Content();
    m_main.setupUi(content);
    VLFormatCompressionWidget* widget = make(content);
    m_main.m_pLayout->addWidget(widget);
    // An options widget may hide its own footer, as the JPEG one does, so the footer is shown
    // again once it is filled.
    if (QWidget* footer = widget->GetFooterArea()) {
        m_footer.setupUi(footer);
        footer->show();
    }
    if (m_footer.m_pButtonBox) {
        QObject::connect(m_footer.m_pButtonBox, &QDialogButtonBox::accepted, dialog, &KTDialog::Accept);
        QObject::connect(m_footer.m_pButtonBox, &QDialogButtonBox::rejected, dialog, &KTDialog::Reject);
    }
    // SetFixedSize holds the dialog at its layout's size hint, so it follows the content's size
    // and the user cannot resize it.
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
    return widget;
}

bool VLCompressionDialogParts::DontShow() const
{
    return m_footer.m_pDontShow && m_footer.m_pDontShow->isChecked();
}

QCheckBox* VLCompressionDialogParts::DontShowBox() const
{
    return m_footer.m_pDontShow;
}

void VLCompressionDialogParts::ShowNoticeOnce(const char* context)
{
    if (!m_noticePending)
        return;
    m_noticePending = false;
    // The context is the dialog's class name, under which the translation is looked up.
    KTPopupInfo::ShowTextPopup(QCoreApplication::translate(context, "This can be changed back in Preferences."),
                               QPixmap(), Qt::AlignCenter, KTMdiArea::MainWindow(), 5000, 500, 500);
}
