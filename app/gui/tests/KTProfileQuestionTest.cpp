// The colour-profile questions: their choices, lists and enabling rules.

#include "KTConvertColorSpaceQuestion.h"
#include "KTEqualProfileQuestion.h"
#include "KTMissingProfileQuestion.h"
#include "KTNotEqualProfileQuestion.h"

#include <KTCommonComboBox.h>
#include <VLCMSManager.h>
#include <VLCMSProfile.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// These tests drive the four colour-profile questions through their child widgets and compare what
// the widgets show with what GetAction, GetCustomProfileID and NeedConverting report. The fixture
// copies three installed ICC profiles into a temporary folder and starts the profile manager on
// it, so that every test knows which profile is the working one and which two are left. The
// manager is a single shared instance: the working index must be set before a question is built,
// and the instance is released after each test.
class KTProfileQuestionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (const char* name : {"sRGB.icc", "compatibleWithAdobeRGB1998.icc", "LStar-RGB.icc"}) {
            const QString source = QStringLiteral("/usr/share/color/icc/") + QLatin1String(name);
            // The copy fails when the system lacks the file. GTEST_SKIP then returns from SetUp
            // and the test body is not run.
            if (!QFile::copy(source, m_folder.filePath(QLatin1String(name))))
                GTEST_SKIP() << "the free ICC profiles are not installed";
        }
        VLCMSManager::InitInstance(m_folder.path());
        VLCMSManager* manager = VLCMSManager::GetInstance();
        // The loop below and the list sizes expected by the tests rest on exactly these three
        // profiles being found.
        ASSERT_EQ(manager->GetRGBProfileCount(), 3);
        for (int i = 0; i < 3; ++i) {
            // Profiles are told apart by their description, so the order in which the manager
            // found them doesn't matter. What is neither sRGB nor Adobe must be the third file
            // copied.
            const QString info = manager->GetRGBProfile(i).GetInfo();
            if (info.contains(QStringLiteral("sRGB")))
                manager->SetWorkingRGBIndex(i);
            else if (info.contains(QStringLiteral("Adobe")))
                m_adobe = i;
            else
                m_other = i;
        }
    }
    // googletest calls this after a skipped or failed SetUp too, so it is also reached when
    // InitInstance was not.
    void TearDown() override { VLCMSManager::ReleaseInstance(); }

    // Looks a widget up by object name and type. The result is null when either doesn't match, and
    // most callers use it unchecked, so renaming a widget in a form breaks these tests.
    template <class T>
    static T* Child(QWidget* dialog, const char* name)
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }

    static QStringList ListTexts(QWidget* dialog)
    {
        QStringList texts;
        auto* list = Child<KTCommonComboBox>(dialog, "m_pProfileList");
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }

    // The description is also the text the questions show, in the list and after the radio
    // buttons' captions.
    QString Info(int index) const { return VLCMSManager::GetInstance()->GetRGBProfile(index).GetInfo(); }
    QString WorkingInfo() const { return Info(VLCMSManager::GetInstance()->GetWorkingRGBIndex()); }

    QTemporaryDir m_folder;
    int m_adobe = -1;
    int m_other = -1;
};

} // namespace

// A picture without a profile: every profile may be assigned, and the list
// starts on the working one, so "Assign another profile" goes from there.
TEST_F(KTProfileQuestionTest, MissingProfileOffersEveryProfileStartingOnTheWorkingOne)
{
    KTMissingProfileQuestion q;
    q.SetFileName(QStringLiteral("photo.velx"));
    q.SetFileName(QStringLiteral("other.velx"));
    EXPECT_EQ(Child<QLabel>(&q, "m_pMainMessage")->text(),
              QStringLiteral("Image \"photo.velx\" doesn't have an embedded color profile."))
        << "the placeholder is filled once";
    EXPECT_EQ(Child<QRadioButton>(&q, "m_pAssignWorking")->text(),
              QStringLiteral("Assign the working profile:  ") + WorkingInfo());
    EXPECT_EQ(ListTexts(&q).size(), 3);
    EXPECT_EQ(Child<KTCommonComboBox>(&q, "m_pProfileList")->currentText(), WorkingInfo());
    // In this question action 0 assigns the working profile and 1 a custom one. While 0 is chosen
    // the custom ID stays -1, although the list already has a current entry.
    EXPECT_EQ(q.GetAction(), 0);
    EXPECT_EQ(q.GetCustomProfileID(), -1);
    EXPECT_FALSE(Child<KTCommonComboBox>(&q, "m_pProfileList")->isEnabled());

    Child<QRadioButton>(&q, "m_pAssignCustom")->setChecked(true);
    EXPECT_EQ(q.GetAction(), 1);
    EXPECT_TRUE(Child<KTCommonComboBox>(&q, "m_pProfileList")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(&q, "m_pDontAsk")->isEnabled()) << "a custom choice is never remembered";
    // Nothing was picked in the list yet: the ID goes from -1 to the working index just because
    // the choice changed.
    EXPECT_EQ(q.GetCustomProfileID(), VLCMSManager::GetInstance()->GetWorkingRGBIndex());
    auto* list = Child<KTCommonComboBox>(&q, "m_pProfileList");
    // Each entry carries the profile's index in the manager as its data, so the ID is that index
    // and not the position in the list.
    list->setCurrentIndex(list->findData(m_adobe));
    EXPECT_EQ(q.GetCustomProfileID(), m_adobe);
}

TEST_F(KTProfileQuestionTest, MismatchWaitsForAChoiceAndLeavesOutTheImageProfile)
{
    const VLCMSProfile image = VLCMSManager::GetInstance()->GetRGBProfile(m_adobe);
    KTNotEqualProfileQuestion q(image, nullptr);
    auto* ok = Child<QPushButton>(&q, "m_pOk");
    auto* convert = Child<QCheckBox>(&q, "m_pConvertIntoAssigned");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(convert->isEnabled());
    // Of three profiles, the working one (sRGB) and the image's own (Adobe) are left out, which
    // leaves one.
    EXPECT_EQ(ListTexts(&q), QStringList{Info(m_other)});
    EXPECT_EQ(Child<QRadioButton>(&q, "m_pKeepEmbedded")->text(),
              QStringLiteral("Keep the embedded profile:  ") + image.GetInfo());

    // The action numbers differ from the missing-profile question: here 0 keeps the embedded
    // profile, 1 assigns the working one and 2 a custom one. Converting is offered only for 1 and
    // 2, where the profile changes.
    struct Step
    {
        const char* choice;
        int action;
        bool convertEnabled;
    };
    const Step steps[] = {
        {"m_pAssignWorkingProfile", 1, true},
        {"m_pKeepEmbedded", 0, false},
        {"m_pAssignCustom", 2, true},
        {"m_pAssignWorkingProfile", 1, true},
    };
    for (const Step& s : steps) {
        Child<QRadioButton>(&q, s.choice)->setChecked(true);
        EXPECT_TRUE(ok->isEnabled()) << s.choice;
        EXPECT_EQ(q.GetAction(), s.action) << s.choice;
        EXPECT_EQ(convert->isEnabled(), s.convertEnabled) << s.choice;
    }
    // The last step left the working profile chosen, so converting is possible while the custom ID
    // is still -1.
    convert->setChecked(true);
    EXPECT_TRUE(q.NeedConverting());
    EXPECT_EQ(q.GetCustomProfileID(), -1);
    // The box was ticked a moment ago, yet keeping the embedded profile must answer no to
    // converting.
    Child<QRadioButton>(&q, "m_pKeepEmbedded")->setChecked(true);
    EXPECT_FALSE(q.NeedConverting());
}

TEST_F(KTProfileQuestionTest, MatchAndColourSpaceQuestionsKeepTheirRules)
{
    KTEqualProfileQuestion equal;
    auto* dontAsk = Child<QCheckBox>(&equal, "m_pDontAsk");
    auto* convert = Child<QCheckBox>(&equal, "m_pConvertIntoAssigned");
    EXPECT_TRUE(dontAsk->isEnabled());
    EXPECT_FALSE(convert->isEnabled());
    // A custom choice swaps the two boxes: "don't ask" goes off and converting comes on.
    Child<QRadioButton>(&equal, "m_pAssignCustom")->setChecked(true);
    EXPECT_FALSE(dontAsk->isEnabled());
    EXPECT_TRUE(convert->isEnabled());
    convert->setChecked(true);
    EXPECT_TRUE(equal.NeedConverting());
    EXPECT_EQ(equal.GetAction(), 1);
    // The list has a current entry from the start, so a custom choice gives a valid index without
    // any picking.
    EXPECT_GE(equal.GetCustomProfileID(), 0);

    // An empty profile stands for an image with nothing embedded. There is nothing to keep, so
    // that choice is disabled and converting into the working space, action 0, is the one checked.
    KTConvertColorSpaceQuestion space(VLCMSProfile(), nullptr);
    auto* keep = Child<QRadioButton>(&space, "m_pKeepEmbedded");
    EXPECT_FALSE(keep->isEnabled());
    EXPECT_FALSE(keep->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&space, "m_pConvertIntoWorking")->isChecked());
    EXPECT_EQ(space.GetAction(), 0);
    EXPECT_EQ(space.GetCustomProfileID(), -1);
}

TEST_F(KTProfileQuestionTest, AnEmptyListGivesNoProfile)
{
    // Only the working profile left to offer.
    const VLCMSProfile image = VLCMSManager::GetInstance()->GetRGBProfile(m_adobe);
    // Adobe belongs to the image and m_other is now the working profile, so the single entry left
    // is sRGB.
    VLCMSManager::GetInstance()->SetWorkingRGBIndex(m_other);
    KTNotEqualProfileQuestion q(image, nullptr);
    ASSERT_EQ(ListTexts(&q).size(), 1) << "working and image profiles left out";
    // A cleared list has no current entry, so even with the custom choice set the ID falls back to
    // -1.
    Child<KTCommonComboBox>(&q, "m_pProfileList")->clear();
    Child<QRadioButton>(&q, "m_pAssignCustom")->setChecked(true);
    EXPECT_EQ(q.GetCustomProfileID(), -1);
}

// From the keyboard each question opens on its (chosen) choice, and Tab goes down
// the form as it reads: the choices, then "Don't ask again", "Open" and
// "Don't open", and round again.
TEST_F(KTProfileQuestionTest, TabWalksTheChoicesThenTheBottomRow)
{
    KTMissingProfileQuestion missing;
    KTEqualProfileQuestion equal;
    KTNotEqualProfileQuestion notEqual(VLCMSManager::GetInstance()->GetRGBProfile(m_adobe), nullptr);
    KTConvertColorSpaceQuestion convert(VLCMSManager::GetInstance()->GetRGBProfile(m_adobe), nullptr);
    // Each order is a list of object names separated by spaces. Only one radio button per question
    // appears, because an exclusive group counts as a single Tab stop.
    const struct
    {
        KTDialog* dialog;
        const char* order;
    } cases[] = {
        {&missing, "m_pAssignWorking m_pDontAsk m_pOk m_pCancel"},
        {&equal, "m_pKeepWorkingProfile m_pDontAsk m_pOk m_pCancel"},
        // "Open" waits for a choice: Tab passes it by.
        {&notEqual, "m_pKeepEmbedded m_pDontAsk m_pCancel"},
        {&convert, "m_pConvertIntoWorking m_pDontAsk m_pOk m_pCancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->metaObject()->className());
        c.dialog->Show();
        // Qt reports a focus widget only for the active window; without this call focusWidget()
        // could be null.
        QApplication::setActiveWindow(c.dialog);
        const QStringList order = QString::fromLatin1(c.order).split(' ');
        QStringList walked;
        // One step more than there are names, to see the focus come round: four names give five
        // stops, the fifth being the first again.
        for (int i = 0; i <= order.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            walked.append(focus->objectName());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        EXPECT_EQ(walked.join(' ').toStdString(), (order + QStringList{order.first()}).join(' ').toStdString());
        // Closes this question before the next one is shown and takes the focus.
        c.dialog->Reject();
    }
}
