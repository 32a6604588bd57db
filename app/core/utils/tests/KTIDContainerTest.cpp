/*
 * Exercises a registry of identifier strings, first from one thread and then from eight at once,
 * and checks that a wrapper around std::type_info can serve as an ordered map key. In the threaded
 * test each worker writes to its own slot of the shared vectors, so the container is the one
 * object they contend for. The collected identifiers and refusal counts are judged after the
 * joins.
 */
#include "KTIDContainer.h"
#include "KTTypeInfo.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

TEST(KTIDContainer, RegisterUnregisterAndClear)
{
    KTIDContainer ids;
    EXPECT_TRUE(ids.RegisterID("BaseSession"));
    EXPECT_FALSE(ids.RegisterID("BaseSession"));
    EXPECT_TRUE(ids.IsRegisteredID("BaseSession"));
    // Lookups are case sensitive, so the lower-case spelling is a different identifier.
    EXPECT_FALSE(ids.IsRegisteredID("basesession"));

    ids.UnregisterID("BaseSession");
    // Removing an unknown identifier has to pass quietly.
    ids.UnregisterID("never registered");
    EXPECT_FALSE(ids.IsRegisteredID("BaseSession"));
    EXPECT_TRUE(ids.RegisterID("BaseSession"));

    const QString made = ids.CreateAndRegisterID();
    EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                    .match(made).hasMatch()) << made.toStdString();
    EXPECT_TRUE(ids.IsRegisteredID(made));
    EXPECT_FALSE(ids.RegisterID(made));

    // Unlike CreateAndRegisterID, this only makes an identifier and leaves the registry as it was.
    const QString generated = ids.GenerateID();
    EXPECT_FALSE(ids.IsRegisteredID(generated));

    ids.Clear();
    EXPECT_FALSE(ids.IsRegisteredID(made));
    EXPECT_TRUE(ids.RegisterID(made));
}

TEST(KTIDContainer, ManyThreadsTakeIdentifiersWithoutRepeats)
{
    KTIDContainer ids;
    constexpr int kThreads = 8;
    constexpr int kEach = 2000;
    // Sized before any thread starts, so the elements never move while workers append to them.
    std::vector<QStringList> taken(kThreads);
    std::vector<int> refusedBase(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                taken[t].append(ids.CreateAndRegisterID());
                // Unlocked single operations from other threads meanwhile.
                const QString mine = QString("t%1-%2").arg(t).arg(i);
                if (!ids.RegisterID(mine))
                    ++refusedBase[t];
                ids.UnregisterID(mine);
            }
            // A caller's sequence under Lock() still works with the inner
            // guard taken by each operation.
            ids.Lock();
            // Test and registration are two calls; holding the outer lock keeps another thread
            // from slipping in between them.
            if (!ids.IsRegisteredID("shared"))
                ids.RegisterID("shared");
            ids.Unlock();
        });
    }
    for (auto& thread : threads)
        thread.join();

    QSet<QString> all;
    for (const QStringList& list : taken)
        for (const QString& id : list)
            all.insert(id);
    // The set drops duplicates, so it reaches 8 * 2000 = 16000 only if no identifier was handed
    // out twice.
    EXPECT_EQ(all.size(), kThreads * kEach);
    for (const QString& id : qAsConst(all))
        ASSERT_TRUE(ids.IsRegisteredID(id));
    for (int refused : refusedBase)
        EXPECT_EQ(refused, 0);
    EXPECT_TRUE(ids.IsRegisteredID("shared"));
}

namespace {
struct First {};
struct Second {};
} // namespace

TEST(KTTypeInfo, OrdersTypesAsKeys)
{
    const KTTypeInfo a(typeid(First));
    const KTTypeInfo a2(typeid(First));
    const KTTypeInfo b(typeid(Second));
    const KTTypeInfo none;

    EXPECT_FALSE(a.Before(a2));
    EXPECT_FALSE(a2.Before(a));
    // Which type sorts first is up to the compiler's library, so the test only asks that exactly
    // one of the two orders holds.
    EXPECT_NE(a.Before(b), b.Before(a));
    EXPECT_FALSE(none.Before(KTTypeInfo()));
    EXPECT_TRUE(none.Get() == KTTypeInfo().Get());
    EXPECT_NE(none.Before(a), a.Before(none));
    EXPECT_STREQ(a.Name(), typeid(First).name());

    std::map<KTTypeInfo, int> registry;
    registry[a] = 1;
    registry[b] = 2;
    // a2 wraps the same type as a, so this overwrites the 1 stored above instead of adding a third
    // entry.
    registry[a2] = 3;
    EXPECT_EQ(registry.size(), 2u);
    EXPECT_EQ(registry[KTTypeInfo(typeid(First))], 3);
}
