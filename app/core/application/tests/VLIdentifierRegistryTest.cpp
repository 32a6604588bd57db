// The registry rules that the adjustment and brush tool managers share, run
// against both managers.

#include "VLAdjustment.h"
#include "VLAdjustmentManager.h"
#include "VLBrushPlugin.h"
#include "VLBrushToolManager.h"
#include "VLLogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TestAdjustment : public VLAdjustment
{
public:
    explicit TestAdjustment(const QString& id) : m_id(id) {}
    QString GetPluginName() const override { return m_id; }
    QString GetPluginID() const override { return m_id; }
    QString GetName() const override { return m_id; }
    QString GetID() const override
    {
        ++asked;
        return m_id;
    }
    mutable int asked = 0;

private:
    QString m_id;
};

class TestBrush : public VLBrushPlugin
{
public:
    explicit TestBrush(const QString& id) : m_id(id) {}
    QString GetPluginName() const override { return m_id; }
    QString GetPluginID() const override
    {
        ++asked;
        return m_id;
    }
    mutable int asked = 0;

private:
    QString m_id;
};

// What differs between the two managers, so one set of tests covers both.
struct AdjustmentSide
{
    using Object = TestAdjustment;
    using Manager = VLAdjustmentManager;
    static constexpr const char* secondSentence = "Tool is not registered.";
    static Manager* Init()
    {
        Manager::InitInstance();
        return Manager::GetInstance();
    }
    static Object* Get(Manager* m, const QString& id) { return static_cast<Object*>(m->GetAdjustment(id)); }
};

struct BrushSide
{
    using Object = TestBrush;
    using Manager = VLBrushToolManager;
    static constexpr const char* secondSentence = "Tool will not register.";
    static Manager* Init()
    {
        Manager::InitInstance();
        return Manager::GetInstance();
    }
    static Object* Get(Manager* m, const QString& id) { return static_cast<Object*>(m->GetPlugin(id)); }
};

template <class Side>
class VLIdentifierRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { manager = Side::Init(); }
    void TearDown() override { Side::Manager::ReleaseInstance(); }
    typename Side::Manager* manager = nullptr;
};

using Sides = ::testing::Types<AdjustmentSide, BrushSide>;
TYPED_TEST_SUITE(VLIdentifierRegistryTest, Sides);

TYPED_TEST(VLIdentifierRegistryTest, NullAndRepeatedRegistrationsChangeNothing)
{
    using Object = typename TypeParam::Object;
    QSignalSpy registered(this->manager, &TypeParam::Manager::Registred);
    Object a(QStringLiteral("{A}"));

    EXPECT_TRUE(this->manager->Register(nullptr));
    EXPECT_TRUE(this->manager->GetRegistered().isEmpty());
    EXPECT_EQ(registered.count(), 0);

    EXPECT_TRUE(this->manager->Register(&a));
    EXPECT_TRUE(this->manager->Register(&a));
    EXPECT_EQ(this->manager->GetRegistered(), QStringList{QStringLiteral("{A}")});
    ASSERT_EQ(registered.count(), 1);
    EXPECT_EQ(registered.at(0).at(0).toString(), QStringLiteral("{A}"));
    // The identifier is asked once, at the registration that took effect.
    EXPECT_EQ(a.asked, 1);
}

TYPED_TEST(VLIdentifierRegistryTest, TakenIdentifierIsRefusedWithTheDebugText)
{
    using Object = typename TypeParam::Object;
    Object first(QStringLiteral("{SAME}"));
    Object second(QStringLiteral("{SAME}"));
    ASSERT_TRUE(this->manager->Register(&first));

    QSignalSpy registered(this->manager, &TypeParam::Manager::Registred);
    VLTest::LogCapture capture;
    EXPECT_FALSE(this->manager->Register(&second));

    const QString text = QStringLiteral("id:{SAME} already registered.%1").arg(QLatin1String(TypeParam::secondSentence));
    const QStringList messages = capture.Matching(text);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QLatin1Char('[')));
    EXPECT_TRUE(messages.first().endsWith(QStringLiteral("] ") + text));
    EXPECT_EQ(registered.count(), 0);
    EXPECT_EQ(TypeParam::Get(this->manager, QStringLiteral("{SAME}")), &first);
    EXPECT_EQ(this->manager->GetRegistered().size(), 1);
}

TYPED_TEST(VLIdentifierRegistryTest, OrderLookupsAndUnregistration)
{
    using Object = typename TypeParam::Object;
    Object c(QStringLiteral("{C}")), a(QStringLiteral("{A}")), b(QStringLiteral("{B}"));
    for (Object* o : {&c, &a, &b})
        ASSERT_TRUE(this->manager->Register(o));
    EXPECT_EQ(this->manager->GetRegistered(),
              (QStringList{QStringLiteral("{C}"), QStringLiteral("{A}"), QStringLiteral("{B}")}));
    EXPECT_EQ(this->manager->GetID(&a), QStringLiteral("{A}"));
    EXPECT_EQ(this->manager->GetID(nullptr), QString());

    QSignalSpy unregistered(this->manager, &TypeParam::Manager::Unregistred);
    EXPECT_FALSE(this->manager->Unregister(QStringLiteral("{NONE}")));
    EXPECT_EQ(unregistered.count(), 0);

    EXPECT_TRUE(this->manager->Unregister(QStringLiteral("{A}")));
    ASSERT_EQ(unregistered.count(), 1);
    EXPECT_EQ(unregistered.at(0).at(0).toString(), QStringLiteral("{A}"));
    EXPECT_EQ(this->manager->GetRegistered(), (QStringList{QStringLiteral("{C}"), QStringLiteral("{B}")}));
    EXPECT_EQ(TypeParam::Get(this->manager, QStringLiteral("{A}")), nullptr);
    EXPECT_EQ(this->manager->GetID(&a), QString());

    // The identifier is free again for another object.
    Object other(QStringLiteral("{A}"));
    QSignalSpy registered(this->manager, &TypeParam::Manager::Registred);
    EXPECT_TRUE(this->manager->Register(&other));
    EXPECT_EQ(registered.count(), 1);
    EXPECT_EQ(TypeParam::Get(this->manager, QStringLiteral("{A}")), &other);
}

TEST(VLRegistryInstances, NoInstanceBeforeInitAndAfterRelease)
{
    EXPECT_EQ(VLAdjustmentManager::GetInstance(), nullptr);
    EXPECT_EQ(VLBrushToolManager::GetInstance(), nullptr);
    VLAdjustmentManager::InitInstance();
    VLAdjustmentManager* first = VLAdjustmentManager::GetInstance();
    VLAdjustmentManager::InitInstance();
    EXPECT_EQ(VLAdjustmentManager::GetInstance(), first);
    VLAdjustmentManager::ReleaseInstance();
    EXPECT_EQ(VLAdjustmentManager::GetInstance(), nullptr);
    VLAdjustmentManager::ReleaseInstance();
}

TEST(VLBrushToolManagerMain, MainBrushPluginIsForgottenWhenDestroyed)
{
    VLBrushToolManager::InitInstance();
    VLBrushToolManager* manager = VLBrushToolManager::GetInstance();
    auto brush = std::make_unique<TestBrush>(QStringLiteral("{MAIN}"));
    manager->SetMainBrushPlugin(brush.get());
    manager->SetMainBrushPlugin(brush.get());
    EXPECT_EQ(manager->GetMainBrushPlugin(), brush.get());
    brush.reset();
    EXPECT_EQ(manager->GetMainBrushPlugin(), nullptr);

    // A cleared main plug-in no longer listens to the old one.
    TestBrush old(QStringLiteral("{OLD}"));
    TestBrush next(QStringLiteral("{NEXT}"));
    manager->SetMainBrushPlugin(&old);
    manager->SetMainBrushPlugin(nullptr);
    EXPECT_EQ(manager->GetMainBrushPlugin(), nullptr);
    manager->SetMainBrushPlugin(&next);
    EXPECT_TRUE(QObject::disconnect(&old, &QObject::destroyed, manager, nullptr) == false);
    EXPECT_EQ(manager->GetMainBrushPlugin(), &next);
    VLBrushToolManager::ReleaseInstance();
}

} // namespace
