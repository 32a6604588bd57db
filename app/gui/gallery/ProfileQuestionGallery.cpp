// The four colour-profile questions, with the installed free RGB profiles.

#include "KTConvertColorSpaceQuestion.h"
#include "KTEqualProfileQuestion.h"
#include "KTMissingProfileQuestion.h"
#include "KTNotEqualProfileQuestion.h"

#include <VLCMSManager.h>
#include <VLCMSProfile.h>
#include <VLGallery.h>

namespace {

// Creates the colour management singleton on the first call; later calls only search it. Returns
// the first RGB profile whose info text contains "Adobe", or a default-constructed profile when
// none does.
VLCMSProfile Profiles()
{
    // A manager that already exists is left as it is, with its own profile folder and working
    // profile.
    if (!VLCMSManager::GetInstance()) {
        VLCMSManager::InitInstance(QStringLiteral("/usr/share/color/icc"));
        VLCMSManager* manager = VLCMSManager::GetInstance();
        // The loop doesn't stop at a match, so with several sRGB profiles the last one becomes the
        // working profile.
        for (int i = 0; i < manager->GetRGBProfileCount(); ++i) {
            if (manager->GetRGBProfile(i).GetInfo().contains(QStringLiteral("sRGB")))
                manager->SetWorkingRGBIndex(i);
        }
    }
    VLCMSManager* manager = VLCMSManager::GetInstance();
    for (int i = 0; i < manager->GetRGBProfileCount(); ++i) {
        if (manager->GetRGBProfile(i).GetInfo().contains(QStringLiteral("Adobe")))
            return manager->GetRGBProfile(i);
    }
    return VLCMSProfile();
}

// A template because SetFileName is called on the concrete question type; the result is passed on
// as a plain QWidget.
template <class Question>
QWidget* Named(Question* question)
{
    question->SetFileName(QStringLiteral("Harbour at dusk.velx"));
    return question;
}

static VLGallery::Registrar profilequestionsEntries(QStringLiteral("profilequestions"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("missing-profile"),
         [] {
             // The returned profile is dropped: the call is made for its side effect of setting up
             // the manager before the question is built.
             Profiles();
             return Named(new KTMissingProfileQuestion);
         },
         nullptr, 60},
        {QStringLiteral("equal-profile"),
         [] {
             Profiles();
             return Named(new KTEqualProfileQuestion);
         },
         nullptr, 60},
        {QStringLiteral("not-equal-profile"), [] { return Named(new KTNotEqualProfileQuestion(Profiles(), nullptr)); },
         nullptr, 60},
        {QStringLiteral("color-space"),
         [] { return Named(new KTConvertColorSpaceQuestion(Profiles(), nullptr)); }, nullptr, 60},
    };
});

} // namespace
