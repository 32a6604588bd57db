#include "VLInternalPrompts.h"

#include "VLInternalReadProcessor.h"

#include <KTDocumentInterface.h>
#include <KTMessageBox.h>
#include <VLApplication.h>
#include <VLCMSManager.h>
#include <VLCMSProfile.h>

#include <QCoreApplication>

namespace VLInternalPrompts {

void Run(QObject*, const std::function<void()>& step, QWidget*, const std::function<void()>&)
{
    step();
}

bool AskColorProfile(const VLCMSProfile& fileProfile, VLCMSProfile& target, bool& convert, const QString&, QWidget*)
{
    if (fileProfile.IsEmpty())
        return true;
    if (fileProfile != target) {
        if (fileProfile.GetColorSpace() != target.GetColorSpace())
            return true;
        switch (VLApplication::GetColorManagementNotEqualPolicy()) {
        case 2:
            convert = false;
            return true;
        case 3:
            target = fileProfile;
            convert = false;
            return true;
        default:
            return true;
        }
    }
    convert = false;
    return true;
}

void ReportDamagedMeta(VLInternalReadProcessor& job, bool dialogs, QWidget* parent)
{
    KTDocumentInterface* document = job.GetDocument();
    if (document && document->GetDocumentState() == 0)
        document->SetDocumentState(1);
    if (dialogs) {
        KTMessageBox::Warning(parent, QCoreApplication::translate("VLInternalIOReader", "Warning"),
                              QCoreApplication::translate("VLInternalIOReader",
                                                          "Part of the file \"%1\" is damaged: groups, fill layers, "
                                                          "text settings or guides may be missing.")
                                  .arg(job.GetFileName()));
    }
}

} // namespace VLInternalPrompts
