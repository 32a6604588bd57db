#include "KTStyle.h"
#include "KTStyleGroup.h"
#include "KTStyleManager.h"
#include "VLLogCapture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class StyleStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_user = m_root.filePath("user");
        m_installed = m_root.filePath("installed");
        QDir().mkpath(m_user);
        QDir().mkpath(m_installed);
        m_log = std::make_unique<VLTest::LogCapture>();
        Start();
    }

    void TearDown() override
    {
        KTStyleManager::ReleaseInstance();
        m_log.reset();
    }

    void Start()
    {
        KTStyleManager::InitInstance();
        m_store = KTStyleManager::Instance();
        m_store->SetSettingsPath(m_installed);
        m_store->SetAppDataPath(m_user);
    }

    // Saves through the store's release, as at exit, and loads again.
    bool Restart()
    {
        KTStyleManager::ReleaseInstance();
        Start();
        return m_store->Deserialize();
    }

    KTStyle* StyleNamed(const QString& name) const
    {
        for (KTStyle* style : m_store->GetStyles()) {
            if (style->GetName() == name)
                return style;
        }
        return nullptr;
    }

    QStringList StyleFiles() const
    {
        return QDir(m_user + "/Styles").entryList({ "*.ini" }, QDir::Files, QDir::Name);
    }

    QString UserSettings() const { return m_user + "/stylesettings.ini"; }

    QTemporaryDir m_root;
    QString m_user;
    QString m_installed;
    KTStyleManager* m_store = nullptr;
    std::unique_ptr<VLTest::LogCapture> m_log;
};

} // namespace

TEST_F(StyleStoreTest, WithoutAnySettingsFileNothingLoads)
{
    EXPECT_FALSE(m_store->Deserialize());
    EXPECT_TRUE(m_log->Has("No style settings file."));
    EXPECT_TRUE(m_store->GetStyles().isEmpty());
}

TEST_F(StyleStoreTest, SavedStylesAndGroupsComeBack)
{
    KTStyleGroup* group = m_store->CreateGroup("Warm");
    KTStyle* styled = m_store->CreateStyle("Glow", group);
    styled->AppendEffect("{00000000-0000-0000-0000-0000000000a1}", QByteArray(), true);
    styled->AppendEffect("{00000000-0000-0000-0000-0000000000b2}", QByteArray::fromHex("00ff"), false);
    KTStyle* plain = m_store->CreateStyle("Plain", nullptr);
    const QString groupUid = group->GetUID();
    const QString styledUid = styled->GetUID();
    const QString plainUid = plain->GetUID();

    ASSERT_TRUE(Restart());
    ASSERT_EQ(m_store->GetGroups().size(), 1);
    KTStyleGroup* loadedGroup = m_store->GetGroup(groupUid);
    ASSERT_NE(loadedGroup, nullptr);
    EXPECT_EQ(loadedGroup->GetName(), QString("Warm"));
    KTStyle* glow = m_store->GetStyle(styledUid);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetName(), QString("Glow"));
    EXPECT_EQ(glow->GetGroup(), loadedGroup);
    EXPECT_EQ(glow->Serialize(), QString("2\n1\n{00000000-0000-0000-0000-0000000000a1}\n\n0\n{00000000-0000-0000-0000-0000000000b2}\n00ff\n"));
    ASSERT_NE(m_store->GetStyle(plainUid), nullptr);
    EXPECT_EQ(m_store->GetStyle(plainUid)->GetGroup(), nullptr);
    EXPECT_EQ(StyleFiles(), QStringList({ "Glow.ini", "Plain.ini" }));
}

// A settings file cut inside a group (its style section, written last, is
// gone) or zeroed: the groups it still holds are not thrown away at the next
// save, the user's folder is never taken for the style folder, and a style
// keeps the group it named.
TEST_F(StyleStoreTest, ASettingsFileThatDoesNotReadWholeStaysAsItIsUntilTheGroupsChange)
{
    m_store->CreateGroup("Mine");
    KTStyleGroup* second = m_store->CreateGroup("Also mine");
    m_store->CreateStyle("Glow", second);
    const QString secondUid = second->GetUID();
    ASSERT_TRUE(Restart());
    KTStyleManager::ReleaseInstance();
    const QByteArray whole = ReadAll(UserSettings());
    const QByteArray glow = ReadAll(m_user + "/Styles/Glow.ini");
    ASSERT_TRUE(glow.contains(secondUid.toLatin1()));

    const QByteArray cut = whole.left(whole.indexOf(secondUid.toLatin1()) + 10);
    for (const QByteArray& damaged : {cut, QByteArray(whole.size(), '\0'), QByteArray()}) {
        SCOPED_TRACE(damaged.toHex().left(40).toStdString());
        WriteText(UserSettings(), damaged);
        QFile::remove(UserSettings() + ".bad");
        Start();
        ASSERT_TRUE(m_store->Deserialize());
        KTStyle* loaded = StyleNamed("Glow");
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetGroup(), nullptr);
        KTStyleManager::ReleaseInstance();

        EXPECT_EQ(ReadAll(UserSettings()), damaged);
        EXPECT_EQ(ReadAll(UserSettings() + ".bad"), damaged);
        EXPECT_EQ(ReadAll(m_user + "/Styles/Glow.ini"), glow);
        EXPECT_EQ(StyleFiles(), QStringList({"Glow.ini"})) << "the settings file was taken for a style";
    }

    // Once the user changes the groups, the file is theirs to write.
    Start();
    ASSERT_TRUE(m_store->Deserialize());
    m_store->CreateGroup("New");
    KTStyleManager::ReleaseInstance();
    QSettings written(UserSettings(), QSettings::IniFormat);
    EXPECT_EQ(written.value("style/count").toInt(), 1);
    EXPECT_EQ(written.value("style/path").toString(), QString("Styles"));
    EXPECT_EQ(written.value("group0/name").toString(), QString("New"));
}

// A section the store does not write, named under "style" ("[style/a]", by
// hand or by another version), sorts between "[style]" and its keys: the
// settings reader looked the count and the folder up in it, found neither on
// the first read of the file in a process, and took a whole file for a
// damaged one at every start. Each file here is fresh, so no earlier read of
// it in this process can help.
TEST_F(StyleStoreTest, AFileWithASectionOfItsOwnUnderStyleReadsWholeAtTheFirstRead)
{
    const struct
    {
        const char* where;
        const char* section;
    } cases[] = {
        { "user", "style/a" },
        // The installed presets are read the same way.
        { "installed", "style/a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " [" + c.section + "]");
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath(c.where);
        WriteText(folder + "/stylesettings.ini", "[General]\nversion=2\n[group0]\nname=Warm\nuid={g}\n"
                                                 "[style]\ncount=1\npath=Own\n[" + QByteArray(c.section) + "]\nkept=1\n");
        WriteText(folder + "/Own/Glow.ini", "[General]\nname=Glow\nuid={s}\ngUID={g}\nversion=1\ncount=0\n");
        KTStyleManager::ReleaseInstance();
        KTStyleManager::InitInstance();
        m_store = KTStyleManager::Instance();
        m_store->SetSettingsPath(root.filePath("installed"));
        m_store->SetAppDataPath(root.filePath("user"));
        m_log->Clear();

        ASSERT_TRUE(m_store->Deserialize());
        QStringList groups;
        for (const KTStyleGroup* group : m_store->GetGroups())
            groups << group->GetUID() + "|" + group->GetName();
        EXPECT_EQ(groups.join(' ').toStdString(), "{g}|Warm");
        const KTStyle* glow = m_store->GetStyle("{s}");
        EXPECT_TRUE(glow && glow->GetGroup() && glow->GetGroup()->GetUID() == "{g}")
            << "the style was not read from the folder the file names, or lost its group";
        EXPECT_FALSE(m_log->Has("does not read whole"));
        EXPECT_FALSE(QFileInfo::exists(root.filePath("user/stylesettings.ini.bad")));

        // The user's file, written again, keeps what the section held.
        KTStyleManager::ReleaseInstance();
        if (QByteArray(c.where) == "user") {
            EXPECT_EQ(QSettings(root.filePath("user/stylesettings.ini"), QSettings::IniFormat)
                          .value(QString(c.section) + "/kept").toString(),
                QString("1"));
        }
    }
}

TEST_F(StyleStoreTest, RegroupRenameAndDeleteLastAfterRestart)
{
    KTStyleGroup* group = m_store->CreateGroup("G");
    KTStyle* moved = m_store->CreateStyle("Moved", group);
    moved->AppendEffect("E1", "1", true);
    moved->AppendEffect("E2", "2", true);
    m_store->CreateStyle("Renamed", group);
    m_store->CreateStyle("Deleted", nullptr);
    ASSERT_TRUE(Restart());

    StyleNamed("Moved")->SetGroup(nullptr);
    StyleNamed("Moved")->RemoveEffect(1);
    StyleNamed("Renamed")->SetName("New name");
    EXPECT_TRUE(m_store->RemoveStyle(StyleNamed("Deleted")));
    ASSERT_TRUE(Restart());

    ASSERT_EQ(m_store->GetStyles().size(), 2);
    ASSERT_NE(StyleNamed("Moved"), nullptr);
    EXPECT_EQ(StyleNamed("Moved")->GetGroup(), nullptr);
    EXPECT_EQ(StyleNamed("Moved")->GetEffectCount(), 1);
    EXPECT_EQ(m_store->GetGroups().first()->GetStyles(), QList<KTStyle*>({ StyleNamed("New name") }));
    EXPECT_EQ(StyleNamed("Renamed"), nullptr);
    EXPECT_EQ(StyleNamed("Deleted"), nullptr);
    EXPECT_EQ(StyleFiles(), QStringList({ "Moved.ini", "Newname.ini" }));
    EXPECT_FALSE(QSettings(m_user + "/Styles/Moved.ini", QSettings::IniFormat).contains("gUID"));
}

TEST_F(StyleStoreTest, FileNamesAreCleanedAndKeptApart)
{
    m_store->CreateStyle("a/b:c d", nullptr);
    m_store->CreateStyle("abcd", nullptr);
    m_store->CreateStyle("***", nullptr);
    ASSERT_TRUE(m_store->Serialize());
    EXPECT_EQ(StyleFiles(), QStringList({ "0.ini", "abcd-2.ini", "abcd.ini" }));
    EXPECT_EQ(QSettings(m_user + "/Styles/abcd.ini", QSettings::IniFormat).value("name").toString(), QString("a/b:c d"));

    ASSERT_TRUE(Restart());
    EXPECT_NE(StyleNamed("a/b:c d"), nullptr);
    EXPECT_NE(StyleNamed("abcd"), nullptr);
    EXPECT_NE(StyleNamed("***"), nullptr);
}

TEST_F(StyleStoreTest, FilesTheStoreDidNotReadAreLeftAlone)
{
    // A style file of another version is not loaded, so it is neither
    // overwritten nor removed.
    const QByteArray foreign = "[General]\nname=Soft\nuid=x\nversion=2\ncount=0\n";
    WriteText(m_user + "/Styles/Soft.ini", foreign);
    m_store->CreateStyle("Soft", nullptr);
    ASSERT_TRUE(m_store->Serialize());
    EXPECT_EQ(ReadAll(m_user + "/Styles/Soft.ini"), foreign);
    EXPECT_EQ(StyleFiles(), QStringList({ "Soft-2.ini", "Soft.ini" }));

    ASSERT_TRUE(Restart());
    EXPECT_EQ(m_store->GetStyles().size(), 1);
    ASSERT_TRUE(m_store->Serialize());
    EXPECT_EQ(ReadAll(m_user + "/Styles/Soft.ini"), foreign);
    EXPECT_EQ(StyleFiles(), QStringList({ "Soft-2.ini", "Soft.ini" }));
}

TEST_F(StyleStoreTest, AStyleFolderThatCannotBeMadeKeepsTheSettings)
{
    m_store->CreateGroup("Kept");
    m_store->CreateStyle("S", nullptr);
    ASSERT_TRUE(m_store->Serialize());
    const QByteArray settings = ReadAll(UserSettings());
    ASSERT_FALSE(settings.isEmpty());

    ASSERT_TRUE(QDir(m_user + "/Styles").removeRecursively());
    WriteText(m_user + "/Styles", "not a folder");
    m_store->CreateGroup("Another");
    m_log->Clear();
    EXPECT_FALSE(m_store->Serialize());
    EXPECT_TRUE(m_log->Has("Error to serialize the styles."));
    EXPECT_EQ(ReadAll(UserSettings()), settings);
}

TEST_F(StyleStoreTest, ReleasingAStoreThatWasNeverLoadedWritesNothing)
{
    m_store->CreateGroup("Kept");
    ASSERT_TRUE(m_store->Serialize());
    const QByteArray settings = ReadAll(UserSettings());

    KTStyleManager::ReleaseInstance();
    Start();
    KTStyleManager::ReleaseInstance();
    EXPECT_EQ(ReadAll(UserSettings()), settings);
    Start();
    ASSERT_TRUE(m_store->Deserialize());
    EXPECT_EQ(m_store->GetGroups().size(), 1);
}

TEST_F(StyleStoreTest, ANewInstalledVersionWins)
{
    WriteText(UserSettings(), "[General]\nversion=3\n[style]\npath=Styles\ncount=0\n");
    WriteText(m_installed + "/stylesettings.ini",
        "[General]\nversion=4\n[style]\npath=Styles\ncount=1\n[group0]\nname=Shipped\nuid={g}\n");
    WriteText(m_installed + "/Styles/One.ini",
        "[General]\nname=One\nuid={s}\ngUID={g}\nversion=1\ncount=1\n[effect0]\nuid=E\ndata=0a\nenabled=false\n");

    ASSERT_TRUE(m_store->Deserialize());
    ASSERT_NE(m_store->GetStyle("{s}"), nullptr);
    EXPECT_EQ(m_store->GetStyle("{s}")->GetGroup(), m_store->GetGroup("{g}"));
    EXPECT_FALSE(m_store->GetStyle("{s}")->IsEnabled(0));
    ASSERT_TRUE(m_store->Serialize());
    EXPECT_EQ(QSettings(UserSettings(), QSettings::IniFormat).value("version").toInt(), 4);
    EXPECT_EQ(StyleFiles(), QStringList({ "One.ini" }));
}

// After an update the installed presets are loaded and saved into the
// user's folder, which still holds the older copies of the same presets:
// each preset stays one style, start after start.
TEST_F(StyleStoreTest, AnUpdatedPresetReplacesItsOlderCopy)
{
    WriteText(UserSettings(), "[General]\nversion=3\n[style]\npath=Styles\ncount=0\n");
    WriteText(m_user + "/Styles/One.ini", "[General]\nname=One\nuid={s}\nversion=1\ncount=0\n");
    WriteText(m_user + "/Styles/Mine.ini", "[General]\nname=One\nuid={mine}\nversion=1\ncount=0\n");
    WriteText(m_installed + "/stylesettings.ini", "[General]\nversion=4\n[style]\npath=Styles\ncount=0\n");
    WriteText(m_installed + "/Styles/One.ini",
        "[General]\nname=One\nuid={s}\nversion=1\ncount=1\n[effect0]\nuid=E\ndata=0a\n");

    ASSERT_TRUE(m_store->Deserialize());
    ASSERT_EQ(m_store->GetStyles().size(), 1);
    ASSERT_TRUE(Restart());
    QStringList uids;
    for (const KTStyle* style : m_store->GetStyles())
        uids.append(style->GetUID());
    uids.sort();
    // The user's own style of the same name is kept beside the preset.
    EXPECT_EQ(uids.join(QLatin1Char(' ')).toStdString(), "{mine} {s}");
    ASSERT_NE(m_store->GetStyle("{s}"), nullptr);
    EXPECT_EQ(m_store->GetStyle("{s}")->GetEffectCount(), 1);
    EXPECT_EQ(QSettings(m_user + "/Styles/Mine.ini", QSettings::IniFormat).value("uid").toString(), QString("{mine}"));
}

TEST_F(StyleStoreTest, LoadingDistrustsCountsAndTakenIdentifiers)
{
    WriteText(UserSettings(), "[General]\nversion=1\n[style]\npath=Styles\ncount=2147483647\n"
                              "[group0]\nname=A\nuid={g}\n[group1]\nname=B\nuid={g}\n[group2]\nname=C\nuid=\n");
    WriteText(m_user + "/Styles/a.ini", "[General]\nname=First\nuid={s}\nversion=1\ncount=2147483647\n[effect0]\nuid=E\ndata=01\n");
    WriteText(m_user + "/Styles/b.ini", "[General]\nname=Second\nuid={s}\ngUID={none}\nversion=1\ncount=1\n[effect0]\nuid=\ndata=01\n");

    ASSERT_TRUE(m_store->Deserialize());
    EXPECT_EQ(m_store->GetGroups().size(), 1);
    EXPECT_TRUE(m_log->Has("Error to register group UID: {g}"));
    ASSERT_EQ(m_store->GetStyles().size(), 2);
    KTStyle* first = StyleNamed("First");
    KTStyle* second = StyleNamed("Second");
    EXPECT_EQ(first->GetUID(), QString("{s}"));
    EXPECT_EQ(first->GetEffectCount(), 1);
    EXPECT_TRUE(first->IsEnabled(0));
    EXPECT_NE(second->GetUID(), QString("{s}"));
    EXPECT_EQ(second->GetEffectCount(), 0);
    EXPECT_EQ(second->GetGroup(), nullptr);
}

// A file without an identifier (found by fuzzing the store's reader) gives a
// style one of its own, as a taken identifier does: a style of an empty one
// could not be told apart.
TEST_F(StyleStoreTest, AStyleFileWithoutAnIdentifierGetsOne)
{
    WriteText(UserSettings(), "[General]\nversion=1\n[style]\npath=Styles\ncount=0\n");
    WriteText(m_user + "/Styles/a.ini", "[General]\nname=Loose\nuid=\nversion=1\ncount=0\n");
    WriteText(m_user + "/Styles/b.ini", "[General]\nname=Bare\nversion=1\ncount=0\n");

    ASSERT_TRUE(m_store->Deserialize());
    ASSERT_EQ(m_store->GetStyles().size(), 2);
    EXPECT_FALSE(StyleNamed("Loose")->GetUID().isEmpty());
    EXPECT_FALSE(StyleNamed("Bare")->GetUID().isEmpty());
    EXPECT_NE(StyleNamed("Loose")->GetUID(), StyleNamed("Bare")->GetUID());
}

// Found by fuzzing: a style whose name makes a file name of more than 255
// bytes could not be written, and was lost at the next start.
TEST_F(StyleStoreTest, AStyleOfALongNameIsSavedAndComesBack)
{
    const QString name = QString(150, QChar(0x0416)) + QStringLiteral("\U0001F600");
    KTStyle* style = m_store->CreateStyle(name, nullptr);
    ASSERT_NE(style, nullptr);
    const QString uid = style->GetUID();
    EXPECT_TRUE(m_store->Serialize());
    ASSERT_TRUE(Restart());
    ASSERT_NE(m_store->GetStyle(uid), nullptr);
    EXPECT_EQ(m_store->GetStyle(uid)->GetName(), name);
    ASSERT_EQ(StyleFiles().size(), 1);
    EXPECT_LE(StyleFiles().first().toUtf8().size(), 255);

    // Control characters (a zero read from a damaged file) stay out of the
    // file name.
    const QString odd = QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(1);
    const QString oddUid = m_store->CreateStyle(odd, nullptr)->GetUID();
    EXPECT_TRUE(m_store->Serialize());
    ASSERT_TRUE(Restart());
    ASSERT_NE(m_store->GetStyle(oddUid), nullptr);
    EXPECT_TRUE(StyleFiles().contains(QStringLiteral("AB.ini"))) << qPrintable(StyleFiles().join(' '));
}

// Found by fuzzing: a style whose name begins with a dot was written to a
// hidden file, which the next start did not list, and the style was lost.
TEST_F(StyleStoreTest, AStyleWhoseNameBeginsWithADotComesBack)
{
    WriteText(UserSettings(), "[General]\nversion=1\n[style]\npath=Styles\ncount=0\n");
    // As the store wrote such a style before.
    WriteText(m_user + "/Styles/.Hidden.ini", "[General]\nname=.Hidden\nuid={hidden}\nversion=1\ncount=0\n");
    ASSERT_TRUE(m_store->Deserialize());
    ASSERT_NE(m_store->GetStyle(QStringLiteral("{hidden}")), nullptr);
    const QString uid = m_store->CreateStyle(QStringLiteral("..Dots"), nullptr)->GetUID();
    ASSERT_TRUE(Restart());
    ASSERT_NE(m_store->GetStyle(uid), nullptr);
    EXPECT_EQ(m_store->GetStyle(uid)->GetName(), QStringLiteral("..Dots"));
    ASSERT_NE(m_store->GetStyle(QStringLiteral("{hidden}")), nullptr);
    EXPECT_TRUE(StyleFiles().contains(QStringLiteral("Dots.ini"))) << qPrintable(StyleFiles().join(' '));
    EXPECT_TRUE(StyleFiles().contains(QStringLiteral("Hidden.ini"))) << qPrintable(StyleFiles().join(' '));
}

TEST_F(StyleStoreTest, RegistrationFollowsTheObjects)
{
    QSignalSpy registered(m_store, &KTStyleManager::StyleRegistered);
    QSignalSpy unregistered(m_store, &KTStyleManager::StyleUnregistered);

    auto* adopted = new KTStyle("Adopted", "old");
    m_store->RegisterStyle(adopted);
    ASSERT_EQ(registered.size(), 1);
    EXPECT_NE(adopted->GetUID(), QString("old"));
    EXPECT_EQ(registered.at(0).at(0).toString(), adopted->GetUID());
    m_store->RegisterStyle(adopted);
    EXPECT_EQ(registered.size(), 1);

    // Deleting a style directly still unregisters it.
    const QString uid = adopted->GetUID();
    delete adopted;
    ASSERT_EQ(unregistered.size(), 1);
    EXPECT_EQ(unregistered.at(0).at(0).toString(), uid);
    EXPECT_FALSE(m_store->IsStyleRegistered(uid));

    // A removed group leaves its styles registered and ungrouped.
    KTStyleGroup* group = m_store->CreateGroup("G");
    KTStyle* member = m_store->CreateStyle("M", group);
    EXPECT_TRUE(m_store->RemoveGroup(group->GetUID()));
    EXPECT_TRUE(m_store->IsStyleRegistered(member->GetUID()));
    EXPECT_EQ(member->GetGroup(), nullptr);
    EXPECT_FALSE(m_store->RemoveGroup(QString("{missing}")));
}

TEST_F(StyleStoreTest, DefaultNamesTakeTheFirstFreeNumber)
{
    EXPECT_EQ(m_store->GetStyleNameTemplate(), QString("Style-1"));
    m_store->CreateStyle("Style-1", nullptr);
    m_store->CreateStyle("  Style - 2 ", nullptr);
    EXPECT_EQ(m_store->GetStyleNameTemplate(), QString("Style-3"));
    ASSERT_TRUE(m_store->RemoveStyle(StyleNamed("Style-1")));
    m_store->CreateStyle("Other", nullptr);
    EXPECT_EQ(m_store->GetStyleNameTemplate(), QString("Style-1"));
}
