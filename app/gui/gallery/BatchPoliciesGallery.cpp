// The batch policies page at about the size the preferences dialog gives
// it, over a batch manager that overwrites on name conflicts and skips what
// cannot be saved in its original format, and the question a run asks on a
// name conflict.

#include "KTBatchConflictQuestionDialog.h"
#include "KTBatchExceptionPolicies.h"
#include "KTBatchManager.h"
#include "VLGallery.h"
#include "VLSpecialStyle.h"
#include "VLTheme.h"

#include <QDir>

namespace {

QWidget* BuildPage()
{
    if (!KTBatchManager::Instance()) {
        const QString folder = QDir::tempPath() + QStringLiteral("/velmora-gallery-batch");
        QDir().mkpath(folder);
        KTBatchManager::InitInstance(folder);
    }
    KTBatchManager* manager = KTBatchManager::Instance();
    manager->SetInputPolicy(KTBatchManager::InputAsk);
    manager->SetProcessingPolicy(KTBatchManager::ProcessingStop);
    manager->SetOutputPolicy(KTBatchManager::OutputAsk);
    manager->SetWriteToFormatPolicy(KTBatchManager::WriteToFormatSkip);
    manager->SetNamingPolicy(KTBatchManager::NamingOverwrite);
    auto* page = new KTBatchExceptionPolicies(nullptr);
    page->resize(540, 500);
    return page;
}

QWidget* BuildQuestion()
{
    auto* question = new KTBatchConflictQuestionDialog;
    question->setWindowTitle(QStringLiteral("Naming error"));
    question->SetText(QStringLiteral("\"/home/photographer/Pictures/Harbour/out/harbour-at-dusk-0042.jpg\" is "
                                     "already exists."));
    int code = 0;
    for (const char* answer : {"Retry", "Overwrite", "Skip", "Stop"})
        question->AddButton(QLatin1String(answer), code++);
    return question;
}

// The title bar styled for the look, as the program styles it for its theme.
QPixmap ShootStyled(QWidget* dialog, const VLGallery::Look& look)
{
    const VLTheme theme = look.name == QLatin1String("dark")    ? Dark
                          : look.name == QLatin1String("light") ? Light
                                                                : Medium;
    VLSpecialStyle::SetTitleBarStyle(dialog, QStringLiteral("KTBatchConflictQuestionDialog"), QString(), theme);
    VLGallery::Settle();
    return dialog->grab();
}

VLGallery::Registrar batchpoliciesEntries(QStringLiteral("batchpolicies"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("preferences-batch-policies-page"), BuildPage, nullptr, 300},
        {QStringLiteral("batch-conflict-question"), BuildQuestion, ShootStyled, 100},
    };
});

} // namespace
