#pragma once

// Support of the brush option bar tests: the one brush settings panel in its
// dock (made per test as the main window makes it, released after), the
// user values in a folder of the test's own, real brushes of the engine, a
// brush that counts its size and antialiasing writes, and a stand-in for the
// owning tool that makes the brush tool base's calls in its order.

#include "BrushPanelTestSupport.h"

#include "KTDockWidget.h"
#include "VLBrushSettings.h"
#include "VLBrushSettingsWidget.h"
#include "VLBrushToolbarWidget.h"
#include "VLSmallBrushSettings.h"

#include <QList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace VLBrushBarsTest {

// An engine brush that counts the writes the bars' links must not repeat.
class CountingBrush : public VLBrushImpl
{
public:
    CountingBrush() : VLBrushImpl(VLRoundTip::Shared()) {}

    int sizeWrites = 0;
    int antialiasingWrites = 0;

    void SetSize(int size) override
    {
        ++sizeWrites;
        VLBrushBasePart::SetSize(size);
    }
    void SetAntialiasing(bool on) override
    {
        ++antialiasingWrites;
        VLBrushBasePart::SetAntialiasing(on);
    }
};

// The owning tool: activation and leaving as the brush tool base makes them
// (the brush-painting tools take this order over).
class ToolStandIn
{
public:
    ToolStandIn(VLBrushToolbarWidget* bar, QList<IBrush*> presets) : m_bar(bar), m_presets(std::move(presets)) {}
    ~ToolStandIn() { QObject::disconnect(m_follow); }

    void Activate()
    {
        VLBrushSettings* panel = m_bar->GetBrushes();
        m_bar->CreateShortcuts();
        panel->Clear();
        // The popup's list is the bar's own: filled with the presets once.
        const bool fillPopup = !m_popupFilled;
        for (IBrush* preset : m_presets) {
            panel->AddBrush(preset);
            if (fillPopup)
                m_bar->GetSmallBrushSettings()->AddBrush(preset);
        }
        m_popupFilled = true;
        m_bar->EnableDynamicProperties();
        m_follow = QObject::connect(panel, &VLBrushSettings::CurrentBrushChanged, m_bar, [this](IBrush* brush) {
            const int index = m_presets.indexOf(brush);
            if (index >= 0)
                m_bar->SetCurrentBrushIndex(index);
        });
        const int index = m_bar->GetCurrentBrushIndex();
        panel->SetCurrentBrush(index >= 0 && index < m_presets.size() ? m_presets.at(index) : nullptr);
        m_bar->UpdateSmallBrushSettings();
    }

    void Leave()
    {
        m_bar->ReleaseShortcuts();
        m_bar->DisconnectSignals();
        QObject::disconnect(m_follow);
    }

private:
    VLBrushToolbarWidget* m_bar;
    QList<IBrush*> m_presets;
    QMetaObject::Connection m_follow;
    bool m_popupFilled = false;
};

// The panel and its dock for one test, the user values in a fresh folder.
class BrushBarsTest : public BrushPagesTest
{
protected:
    BrushBarsTest() : m_oldUserFolder(VLApplication::GetUserDataFolder())
    {
        VLBrushPanelTest::LoadedBrushFactory();
        VLApplication::SetUserDataFolder(m_userFolder.path());
        VLBrushSettingsWidget::InitInstance(nullptr);
    }
    ~BrushBarsTest() override
    {
        VLBrushSettingsWidget::ReleaseInstance();
        VLApplication::SetUserDataFolder(m_oldUserFolder);
    }

    static VLBrushSettings* Panel() { return VLBrushSettingsWidget::GetInstance()->GetBrushes(); }
    static KTDockWidget* Dock() { return VLBrushSettingsWidget::GetInstance()->GetBrushesPanel(); }

    // Round brushes of the engine.
    QList<IBrush*> Presets(int count)
    {
        QList<IBrush*> presets;
        for (int i = 0; i < count; ++i)
            presets << MakeBrush();
        return presets;
    }

    // A brush sampled from a picture: it has no hardness and no
    // antialiasing.
    IBrush* MakeSampledBrush(int seed)
    {
        IBrush* sampled =
            m_factory.CreateBrushFromImage(VLBrushPanelTest::PatternImage(QSize(24, 24), seed), "sampled");
        m_made.push_back(sampled);
        return sampled;
    }

    // The file of the user values (a folder of the test's own).
    static QString UserIni() { return VLApplication::GetUserDataFolder() + "/user.ini"; }

    // A counting brush that outlives the panel and the bars of the test.
    CountingBrush* MakeCountingBrush()
    {
        m_counted.push_back(std::make_unique<CountingBrush>());
        return m_counted.back().get();
    }

    // A field, list or box of a bar (or the popup), by object name.
    template <class T> static T* Find(QWidget* owner, const char* name)
    {
        T* child = owner->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

private:
    std::vector<std::unique_ptr<CountingBrush>> m_counted;
    QTemporaryDir m_userFolder;
    QString m_oldUserFolder;
};

} // namespace VLBrushBarsTest
