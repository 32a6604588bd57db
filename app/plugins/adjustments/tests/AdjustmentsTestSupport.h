#pragma once

// The adjustments plug-in under test: the registries of the core, a
// document area with a document manager that only registers, the Adjust
// menu (unless a test goes without the menu manager) and the plug-in's root
// initialised; real documents from the document factory.

#include "ImageAdjustmentPlugin.h"
#include "KTToneAdjustments.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentManager.h>
#include <VLNullDocumentManager.h>
#include <MdiArea.h>
#include <VLAdjustmentManager.h>
#include <VLMenuManager.h>
#include <VLToolGroupManager.h>
#include <VLTrigger.h>

#include <QImage>
#include <QCoreApplication>
#include <QMenu>
#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

using AdjustmentsTestDocumentManager = VLNullDocumentManager;

// A trigger that writes its name into a shared log when it fires.
class LoggingTrigger : public VLTrigger
{
public:
    LoggingTrigger(QStringList* log, const QString& name) : m_log(log), m_name(name) {}
    void Trigger() override { m_log->append(m_name); }

private:
    QStringList* m_log;
    QString m_name;
};

// A tiled image as a QImage of the same pixels (ARGB32).
inline QImage ToQImage(const VLImageRGBA32& image)
{
    QImage result(image.Width(), image.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            reinterpret_cast<quint32*>(result.scanLine(y))[x] = image.GetPixel(x, y).value;
    return result;
}

class AdjustmentsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTDocumentFactory::InitInstance();
        VLAdjustmentManager::InitInstance();
        VLToolGroupManager::InitInstance();
        if (withMenus) {
            VLMenuManager::InitInstance();
            adjustMenu = VLMenuManager::CreateMenu(VLMenuManager::AdjustMenu, QStringLiteral("Adjust"));
        }
        area = std::make_unique<MdiArea>(nullptr, MdiArea::Tabbed);
        manager = std::make_unique<AdjustmentsTestDocumentManager>(area.get());
        BeforeInitialize();
        root = std::make_unique<ImageAdjustmentPlugin>();
        root->Initialize();
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents();
        // Documents release their layers' sessions before the adjustments go.
        for (KTDocumentInterface* document : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(document);
        if (root)
            root->Release();
        root.reset();
        KTDocumentFactory::ReleaseInstance();
        manager.reset();
        area.reset();
        if (withMenus) {
            VLMenuManager::ReleaseInstance(); // and the menu with it
        }
        VLToolGroupManager::ReleaseInstance();
        VLAdjustmentManager::ReleaseInstance();
    }

    virtual void BeforeInitialize() {}

    template <class T>
    T* Find() const
    {
        for (VLPlugin* plugin : root->GetPlugins())
            if (auto* adjustment = qobject_cast<T*>(plugin))
                return adjustment;
        return nullptr;
    }

    bool withMenus = true;
    QMenu* adjustMenu = nullptr;
    std::unique_ptr<MdiArea> area;
    std::unique_ptr<AdjustmentsTestDocumentManager> manager;
    std::unique_ptr<ImageAdjustmentPlugin> root;
};
