// The document manager's registration and its memory check against scripted
// memory figures.

#include "KTDocumentManager.h"

#include <VLMemInfo.h>

#include <gtest/gtest.h>

namespace {

class Manager : public KTDocumentManager
{
public:
    Manager() : KTDocumentManager(nullptr, nullptr) {}
    ~Manager() override = default;
    bool AddBatchDocument(KTBatchDocument*, const QString&) override { return false; }
    bool AddDocument(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool SetBatchFilePath(KTBatchDocument*, const QString&) override { return false; }
    bool SetDocumentFilePath(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool GetBatchFilePath(KTBatchDocument*, QString&) override { return false; }
    bool GetDocumentFilePath(KTDocumentInterface*, QString&, QByteArray&) override { return false; }
    KTDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KTBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString GetNewDocumentName() override { return QString(); }
    void ShowDocument(KTDocumentInterface*) override {}
};

VLMemInfo g_info;

VLMemInfo Scripted()
{
    return g_info;
}

constexpr quint64 GiB = quint64(1) << 30;

} // namespace

TEST(KTDocumentManagerTest, OnlyTheFirstManagerRegisters)
{
    EXPECT_EQ(KTDocumentManager::Instance(), nullptr);
    {
        Manager first;
        {
            Manager second;
            EXPECT_EQ(KTDocumentManager::Instance(), &first);
        }
        EXPECT_EQ(KTDocumentManager::Instance(), &first) << "a stray manager leaves the registration alone";
    }
    EXPECT_EQ(KTDocumentManager::Instance(), nullptr);
}

TEST(KTDocumentManagerTest, MemoryCheckKeepsUseWithin85Percent)
{
    KTDocumentManager::SetMemoryInfoProvider(Scripted);
    Manager manager;
    struct Case
    {
        bool valid;
        quint64 total;
        quint32 load;
        quint64 request;
        bool passes;
    };
    const Case cases[] = {
        {true, 16 * GiB, 50, 5 * GiB, true},
        {true, 16 * GiB, 50, 6 * GiB, false},
        {true, 16 * GiB, 85, 1, false},
        {true, 16 * GiB, 0, 17 * GiB, false},
        {false, 0, 0, 100 * GiB, true},
    };
    for (const Case& c : cases) {
        g_info.valid = c.valid;
        g_info.totalPhysical = c.total;
        g_info.availablePhysical = c.total / 2;
        g_info.memoryLoad = c.load;
        EXPECT_EQ(manager.CheckAvailableMemory(c.request), c.passes) << c.total << " " << c.load << " " << c.request;
    }
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
}
