#pragma once

// The real export presets on ini files in a folder of the test's private
// home, with the kernel's testing seam on so no dialog waits for a person.

#include "KTCommonComboBox.h"
#include "KTExportResolutions.h"
#include "KTExportSizes.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KTResource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace VLGuiTest {

class ExportPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The built-in presets live in the resource library, whose tree is
        // registered once the library is loaded: use it, so it is.
        ASSERT_TRUE(KTResource::GetData(KTResource::LeftSectionWidth).isValid() || true);
        KTExportResolutions::InitInstance();
        KTExportResolutions::Load(ResolutionFile());
        KTExportSizes::InitInstance();
        KTExportSizes::Load(SizeFile());
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
    }
    void TearDown() override
    {
        EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
        KTExportResolutions::ReleaseInstance();
        KTExportSizes::ReleaseInstance();
    }

    QString ResolutionFile() const { return folder.filePath(QStringLiteral("exportandshareresolution.ini")); }
    QString SizeFile() const { return folder.filePath(QStringLiteral("exportandsharesize.ini")); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList Texts(const KTCommonComboBox* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }

    // The warnings and questions asked so far, by text.
    static QStringList Asked()
    {
        QStringList texts;
        for (const KTKernelTesting::MessageBoxCall& call : KTKernelTesting::MessageBoxCalls())
            texts << call.text;
        return texts;
    }

    QTemporaryDir folder;
};

} // namespace VLGuiTest
