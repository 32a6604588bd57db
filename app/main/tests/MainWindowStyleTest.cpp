// The image style dock in the real main window: its Window-menu entry and
// the main tool bar's Image styles button show and hide it together, and a
// document whose style has unsaved changes is asked about before its window
// closes ("Return back" keeps it and stops Close all).

#include "KTDockWidget.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTFileIOManager.h"
#include "KTImageStyleWidget.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "KTMessageBox.h"
#include "KTStyle.h"
#include "KTStyleManager.h"
#include "KTStyleProxy.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLAdjustment.h"
#include "VLAdjustmentManager.h"
#include "VLApplication.h"
#include "VLImageFileManager.h"
#include "VLMainToolBar.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"

#include <VLTestDocuments.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kStyleTestEffect = QStringLiteral("{00000000-0000-0000-0000-0000000000cc}");

// A layer effect that does nothing, so a preset can hold a runnable effect.
class StyleTestEffect : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Still"); }
    QString GetPluginID() const override { return QStringLiteral("still-plugin"); }
    QString GetName() const override { return QStringLiteral("Still"); }
    QString GetID() const override { return kStyleTestEffect; }
    int GetFlags() const override { return MayBeEffect; }
    QString CreateSession() override { return QStringLiteral("still"); }
    bool ReleaseSession(const QString&) override { return true; }
    bool SetSessionBlob(const QString&, const QByteArray&) override { return true; }
};

class MainWindowStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        KTFileIOManager::SetTemporaryPath(temporary.path());
        VLRecentManager::InitInstance();
        VLImageFileManager::InitInstance();
        KTDocumentFactory::InitInstance();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        KTStyleManager::InitInstance();
        madeEffects = !VLAdjustmentManager::GetInstance();
        if (madeEffects)
            VLAdjustmentManager::InitInstance();
        VLAdjustmentManager::GetInstance()->Register(&effect);
        VLMenuManager::ReleaseInstance();
        VLMenuManager::InitInstance();
        top = new KTMainWindow(nullptr, {});
        main = top->GetMainWindow();
        top->CreateDocks();
    }
    void TearDown() override
    {
        KTKernelTesting::Reset();
        delete top;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTStyleManager::ReleaseInstance();
        VLAdjustmentManager::GetInstance()->Unregister(effect.GetID());
        if (madeEffects)
            VLAdjustmentManager::ReleaseInstance();
        VLApplication::UnloadPlugins();
        KTKernelTesting::SetEnabled(false);
        VLMenuManager::ReleaseInstance();
        for (const char* key : {"MainWindow/State", "MainWindow/PanelState"})
            VLApplication::SetUserValue(QString::fromLatin1(key), QVariant());
    }

    // A saved document whose style is the preset with one effect that the
    // document's own style lacks: a changed style.
    KTDocumentInterface* AddChanged(const QString& name, KTStyle* preset)
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        VLTest::HoldBlendingThenResize(document, QSize(40, 30));
        document->SetDocumentName(name);
        document->GetStyleProxy()->SetStyleName(preset->GetName());
        document->GetStyleProxy()->SetStyleUID(preset->GetUID());
        EXPECT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        return document;
    }

    QTemporaryDir temporary;
    StyleTestEffect effect;
    bool madeEffects = false;
    KTMainWindow* top = nullptr;
    MainWindow* main = nullptr;
};

TEST_F(MainWindowStyleTest, TheDockAndTheToolBarButtonToggleTogether)
{
    auto* dock = main->findChild<KTDockWidget*>(QStringLiteral("m_pStylePanel"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Image style");
    EXPECT_NE(qobject_cast<KTImageStyleWidget*>(dock->GetWidget()), nullptr);
    QToolButton* button = VLMainToolBar::Instance()->GetImageStylesButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden()) << "a command drives it";

    QAction* entry = nullptr;
    for (QAction* menuAction : top->GetMenuBar()->actions()) {
        if (menuAction->text() == QStringLiteral("&Window") && menuAction->menu()) {
            for (QAction* action : menuAction->menu()->actions())
                if (action->text() == QStringLiteral("Image style"))
                    entry = action;
        }
    }
    ASSERT_NE(entry, nullptr);
    top->show();
    dock->show();
    EXPECT_TRUE(button->isChecked());
    button->click();
    EXPECT_TRUE(dock->isHidden());
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    EXPECT_FALSE(dock->isHidden());
    EXPECT_TRUE(button->isChecked());
}

TEST_F(MainWindowStyleTest, AChangedStyleIsAskedAboutAndReturnBackStopsCloseAll)
{
    KTStyle* preset = KTStyleManager::Instance()->CreateStyle(QStringLiteral("Dusk"), nullptr);
    preset->AppendEffect(kStyleTestEffect, QByteArray("1"), true);
    AddChanged(QStringLiteral("First"), preset);
    AddChanged(QStringLiteral("Second"), preset);
    ASSERT_EQ(main->GetDocumentArea()->Documents().size(), 2);

    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    EXPECT_FALSE(main->CloseAllDocuments());
    EXPECT_EQ(main->GetDocumentArea()->Documents().size(), 2) << "both stay";
    const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1) << "the closes after it are not asked";
    EXPECT_EQ(calls.first().text, "Style Dusk has been changed. Would you like to save changes?");
    EXPECT_EQ(calls.first().buttonTexts.value(2), "Return back");

    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    EXPECT_TRUE(main->CloseAllDocuments());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->GetDocumentArea()->Documents().isEmpty());
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2) << "one question per document, none about pixels";
    EXPECT_EQ(preset->GetEffectCount(), 1) << "not saved";
}

} // namespace
