// The user manual: the language's own, the English one in its place, none at
// all, a desktop that cannot open it; and the manual the build makes.
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLDialogTestSupport.h"
#include "VLUrlOpener.h"
#include "VLUserManual.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using UserManual = VLDialogTest::DialogTest;

QString ManualIn(const QString& folder, const QString& code)
{
    return folder + QStringLiteral("/help/%1.lproj/help.pdf").arg(code);
}

bool Install(const QString& folder, const QString& code)
{
    QFile file(ManualIn(folder, code));
    return QDir(folder).mkpath(QStringLiteral("help/%1.lproj").arg(code)) && file.open(QIODevice::WriteOnly) &&
           file.write("%PDF-1.4\n") == 9;
}

} // namespace

TEST_F(UserManual, OpensTheLanguagesOwnElseTheEnglishOneAndOtherwiseTellsTheUserWhere)
{
    enum Told { Nothing, NotInstalled, NotOpened };
    struct Case
    {
        const char* what;
        QStringList installed;
        QString language;
        bool desktopWorks;
        QString opened;  // the language of the manual the desktop is handed
        Told told;
    };
    const Case cases[] = {
        {"the language's own", {"en", "de"}, "de", true, "de", Nothing},
        {"English for a language without one", {"en"}, "de", true, "en", Nothing},
        {"English when no language is set", {"en"}, "", true, "en", Nothing},
        {"another language's manual is no stand-in", {"fr"}, "de", true, {}, NotInstalled},
        {"none at all", {}, "en", true, {}, NotInstalled},
        {"the desktop cannot open it", {"en"}, "de", false, "en", NotOpened},
    };
    for (const Case& c : cases) {
        QTemporaryDir resources;
        ASSERT_TRUE(resources.isValid());
        for (const QString& code : c.installed)
            ASSERT_TRUE(Install(resources.path(), code)) << c.what;
        KTKernelTesting::Reset();
        opened.clear();
        desktopWorks = c.desktopWorks;

        EXPECT_EQ(VLUserManual::Open(nullptr, resources.path(), c.language), c.told == Nothing) << c.what;
        const QString manual = c.opened.isEmpty() ? QString() : ManualIn(resources.path(), c.opened);
        EXPECT_EQ(VLUserManual::Path(resources.path(), c.language), manual) << c.what;
        EXPECT_EQ(opened, manual.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(manual)}) << c.what;

        const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
        ASSERT_EQ(calls.size(), c.told == Nothing ? 0 : 1) << c.what;
        if (c.told == Nothing)
            continue;
        EXPECT_EQ(calls[0].title, QStringLiteral("Velmora")) << c.what;
        EXPECT_EQ(calls[0].buttons, QList<int>({KTMessageBox::Close})) << c.what;
        if (c.told == NotInstalled) {
            EXPECT_EQ(calls[0].text, QStringLiteral("The user manual is not installed with this copy of Velmora."))
                << c.what;
        } else {
            EXPECT_EQ(calls[0].text, QStringLiteral("The user manual could not be opened.\nYou can open it with "
                                                    "a PDF reader yourself:\n") +
                                         QDir::toNativeSeparators(manual))
                << c.what;
        }
    }
}

// Without a test's handler the desktop's tools decide: a desktop that names
// no program for PDF files refuses the manual at once (its opener would fail
// unseen), one that names a reader takes it. Stand-ins of the tools on the
// search path give the answers; the opener's stand-in does nothing.
TEST_F(UserManual, ADesktopWithoutAPdfReaderRefusesTheManual)
{
    QTemporaryDir resources;
    QTemporaryDir tools;
    ASSERT_TRUE(resources.isValid() && tools.isValid() && Install(resources.path(), QStringLiteral("en")));
    const auto tool = [&tools](const char* name, const QByteArray& answer) {
        QFile script(tools.filePath(QString::fromLatin1(name)));
        return script.open(QIODevice::WriteOnly) && script.write("#!/bin/sh\n" + answer) > 0 &&
               script.setPermissions(script.permissions() | QFile::ExeOwner);
    };
    ASSERT_TRUE(tool("xdg-open", "exit 0\n"));
    struct SearchPath
    {
        const QByteArray saved = qgetenv("PATH");
        ~SearchPath() { qputenv("PATH", saved); }
    } searchPath;
    qputenv("PATH", QFile::encodeName(tools.path()));
    VLUrlOpener::SetHandler({});
    for (const char* reader : {"", "reader.desktop"}) {
        KTKernelTesting::Reset();
        ASSERT_TRUE(tool("xdg-mime", QByteArray("echo ") + reader + "\n"));
        EXPECT_EQ(VLUserManual::Open(nullptr, resources.path(), QStringLiteral("en")), *reader != 0) << reader;
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), *reader ? 0 : 1) << reader;
    }
}

// The build makes the English manual from its text into the resource folder:
// a PDF of several pages.
TEST(UserManualBuilt, TheEnglishManualIsAPdfOfSeveralPages)
{
    const QString manual = VLUserManual::Path(VLApplication::GetResourcePath(), QStringLiteral("en"));
    ASSERT_EQ(manual, ManualIn(VLApplication::GetResourcePath(), QStringLiteral("en")));
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    EXPECT_GT(QString::fromLatin1(pdf.constData(), pdf.size()).count(page), 1);
}
