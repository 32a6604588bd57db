// The codecs plug-in's registry: which reader or writer each extension and
// UID makes, the names and groups of the file dialogs, capabilities, the
// releasing of objects by their class, the option widgets, and the root
// container that makes and releases the plug-in.

#include "VLCodecsTestSupport.h"

#include "VLCodecsContainer.h"
#include "VLCodecsPlugin.h"
#include "VLCodecsReader.h"
#include "VLCodecsWriter.h"
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"

#include <VLJPEGCompressionWidget.h>
#include <VLPNGCompressionSettings.h>
#include <VLTIFFCompressionWidget.h>
#include <VLCrudolibInfo.h>
#include <VLImageFileManager.h>
#include <VLUID.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <memory>

namespace {

// False for a null object as well as for one of another class, so a single check covers both. T
// has to be a Q_OBJECT class for qobject_cast to accept it.
template <class T>
bool Is(QObject* object)
{
    return qobject_cast<T*>(object) != nullptr;
}

} // namespace

TEST(VLCodecsRegistryTest, ReadersAndWritersByExtensionAndUID)
{
    VLCodecsPlugin plugin;
    EXPECT_EQ(plugin.GetPluginName(), "Codecs plugin");
    EXPECT_EQ(plugin.GetPluginID(), "{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(plugin.GetInterfaceType(), VLPlugin::ImageFileInterface);

    // One lookup: byUID picks the ByUID factory call and reader picks the reader side over the
    // writer side.
    struct Case
    {
        const char* key;
        bool byUID;
        bool reader;
        const char* className;  // null: nothing made
    };
    // Keys come in mixed case because case must not matter. Several UIDs have byUID false on
    // purpose: CreateReader has to take a UID as well as an extension. Readers and writers number
    // their UIDs separately, so the one ending in 2 is the RAW reader on one side and
    // VLInternalIOWriter on the other.
    const Case cases[] = {
        {"JPG", false, true, "VLCodecsReader"},
        {"heic", false, true, "VLCodecsReader"},
        {"velx", false, true, "VLInternalIOReader"},
        {"PSD", false, true, "VLImagePSDReader"},
        {"{00000000-0000-0000-0000-000000000004}", false, true, "VLImagePSDReader"},
        {"DNG", false, true, "VLCodecsRAWReader"},
        {"nef", false, true, "VLCodecsRAWReader"},
        {"{00000000-0000-0000-0000-000000000002}", false, true, "VLCodecsRAWReader"},
        {"exr", false, true, nullptr},
        {"{00000000-0000-0000-0000-000000000003}", false, true, "VLInternalIOReader"},
        {"{00000000-0000-0000-0000-000000000001}", true, true, "VLCodecsReader"},
        {"Png", false, false, "VLCodecsWriter"},
        {"heic", false, false, nullptr},
        {"{00000000-0000-0000-0000-000000000002}", true, false, "VLInternalIOWriter"},
        {"{00000000-0000-0000-0000-000000000001}", true, false, "VLCodecsWriter"},
        {"{00000000-0000-0000-0000-000000000009}", true, false, nullptr},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // The casts to QObject give both branches one type, so readers and writers share the
        // checks below. The row for "Png" has both flags false and so ends in CreateWriter.
        QObject* made = c.reader ? static_cast<QObject*>(c.byUID ? plugin.CreateReaderByUID(key) : plugin.CreateReader(key))
                                 : static_cast<QObject*>(c.byUID ? plugin.CreateWriterByUID(key) : plugin.CreateWriter(key));
        if (!c.className) {
            EXPECT_EQ(made, nullptr) << c.key;
            continue;
        }
        // Fatal, since the next line dereferences the object.
        ASSERT_NE(made, nullptr) << c.key;
        // The exact class name is compared because a cast would also accept a derived class. It
        // also needs no header for the PSD and RAW readers.
        EXPECT_STREQ(made->metaObject()->className(), c.className) << c.key;
        EXPECT_EQ(made->parent(), nullptr);
        // A QPointer clears itself when its object is destroyed. No event loop runs here, so the
        // null check after the release proves that the object was deleted at once, not later.
        QPointer<QObject> watch(made);
        EXPECT_TRUE(c.reader ? plugin.ReleaseReader(made) : plugin.ReleaseWriter(made)) << c.key;
        EXPECT_TRUE(watch.isNull()) << c.key;
    }

    // Objects of other kinds are left alone.
    std::unique_ptr<VLImageFileWriter> writer(plugin.CreateWriter(QStringLiteral("png")));
    // The unique_ptr keeps ownership through the refused release. If ReleaseReader deleted the
    // writer, watch would be null below and the unique_ptr would delete it a second time.
    QPointer<QObject> watch(writer.get());
    EXPECT_FALSE(plugin.ReleaseReader(writer.get()));
    EXPECT_FALSE(plugin.ReleaseReader(nullptr));
    EXPECT_FALSE(plugin.ReleaseWriter(nullptr));
    // Lives on the stack, so a release that deleted whatever it was given would corrupt memory
    // here.
    QObject plain;
    EXPECT_FALSE(plugin.ReleaseWriter(&plain));
    EXPECT_FALSE(watch.isNull());

    // List comparison includes the order, so reordering the registered readers fails here too.
    EXPECT_EQ(plugin.GetReaderUIDs(), QStringList({"{00000000-0000-0000-0000-000000000001}",
                                                   "{00000000-0000-0000-0000-000000000002}",
                                                   "{00000000-0000-0000-0000-000000000003}",
                                                   "{00000000-0000-0000-0000-000000000004}"}));
    EXPECT_EQ(plugin.GetReaderName("{00000000-0000-0000-0000-000000000004}"), "PSD reader");
    EXPECT_EQ(plugin.GetWriterUIDs(), QStringList({"{00000000-0000-0000-0000-000000000001}",
                                                   "{00000000-0000-0000-0000-000000000002}"}));
    EXPECT_EQ(plugin.GetReaderName("{00000000-0000-0000-0000-000000000001}"), "General reader");
    EXPECT_EQ(plugin.GetWriterName("{00000000-0000-0000-0000-000000000002}"), "Velmora writer");
    EXPECT_EQ(plugin.GetReaderName("{00000000-0000-0000-0000-000000000002}"), "General RAW reader");
    // An unknown UID gives an empty name.
    EXPECT_EQ(plugin.GetReaderName("{00000000-0000-0000-0000-000000000009}"), QString());
}

TEST(VLCodecsRegistryTest, GroupsAndCapabilities)
{
    VLCodecsPlugin plugin;
    const QStringList groups = plugin.GetGroups();
    // EXR is left out of the listed groups, yet it can still be asked for by UID below: it has a
    // name but no extensions.
    EXPECT_FALSE(groups.contains(VLUID::GROUP_FILES_EXR));
    EXPECT_FALSE(groups.contains(VLUID::GROUP_FILES_ALL));
    // The copy shares its data with groups until the sort detaches it, so groups keeps the order
    // the plug-in returned.
    QStringList sorted = groups;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(groups, sorted);
    EXPECT_EQ(plugin.GetGroupName(VLUID::GROUP_FILES_EXR), "EXR files");
    EXPECT_TRUE(plugin.GetGroupFormats(VLUID::GROUP_FILES_EXR).isEmpty());
    // The order within a group is fixed and not alphabetical: jpg comes before jpeg.
    EXPECT_EQ(plugin.GetGroupFormats(VLUID::GROUP_FILES_JPEG), QStringList({"jpg", "jpeg", "jpe", "jfif"}));
    EXPECT_EQ(plugin.GetGroupFormats(VLUID::GROUP_FILES_BMP), QStringList({"bmp", "pbm", "pgm", "ppm", "xbm", "xpm"}));
    EXPECT_EQ(plugin.GetGroupFormats(VLUID::GROUP_FILES_VELMORA), QStringList({"velx"}));
    EXPECT_EQ(plugin.GetGroupFormats(VLUID::GROUP_FILES_ADOBE), QStringList({"psd"}));
    EXPECT_EQ(plugin.GetGroupName(VLUID::GROUP_FILES_WEBP), "WEBP files");
    EXPECT_EQ(plugin.GetGroupName("{00000000-0000-0000-0000-000000000099}"), QString());
    // Ties the two tables together: an extension offered in a listed group must have at least one
    // capability, so a format with flags 0, such as exr, may not appear in one.
    for (const QString& group : groups) {
        for (const QString& extension : plugin.GetGroupFormats(group))
            EXPECT_NE(plugin.GetFormatFlags(extension), 0) << extension.toStdString();
    }

    // The flags are 1 for formats that can only be read, such as heic, which gets a reader but no
    // writer in the first test. They are 3 where writing works too and 0 where neither does.
    const std::pair<const char*, int> capabilities[] = {
        {"png", 3}, {"PNG", 3}, {"velx", 3}, {"jfif", 3}, {"webp", 3}, {"heic", 1}, {"psd", 1}, {"dng", 1}, {"cr2", 1}, {"exr", 0}, {"doc", 0}};
    for (const auto& c : capabilities)
        EXPECT_EQ(plugin.GetFormatFlags(QString::fromLatin1(c.first)), c.second) << c.first;
    // The 19 counts the extensions outside the RAW layer, so adding or dropping one of those means
    // changing it.
    QStringList formats = plugin.GetFormats();
    // The RAW layer's extensions are none of the others'.
    EXPECT_EQ(formats.size(), 19 + VLCrudolibInfo::getFormats().size());
    EXPECT_TRUE(std::is_sorted(formats.begin(), formats.end()));
}

TEST(VLCodecsRegistryTest, OptionWidgetsAndSummaries)
{
    VLCodecsPlugin plugin;
    VLPNGCompressionSettings png;
    png.m_compression = 7;
    // The widget is made without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<QWidget> widget(plugin.CreateCompressionWidget(QStringLiteral("PNG"), png.Serialize()));
    ASSERT_NE(widget, nullptr);
    // Starts false so that the true expected below can only come from the call. The plain widget
    // further down starts from true for the same reason.
    bool ok = false;
    EXPECT_EQ(plugin.GetCompressionWidgetSettings(widget.get(), &ok), png.Serialize());
    EXPECT_TRUE(ok);
    // A second value, different from the 7 the widget was created with, shows that setting
    // replaces what it holds.
    png.m_compression = 2;
    EXPECT_TRUE(plugin.SetCompressionWidgetSettings(widget.get(), png.Serialize()));
    EXPECT_EQ(plugin.GetCompressionSettings(widget.get(), &ok), png.Serialize());

    // Empty settings still make a widget, and an alias such as jfif leads to the same class as jpg
    // would.
    std::unique_ptr<QWidget> jpeg(plugin.CreateCompressionWidget(QStringLiteral("jfif"), QByteArray()));
    EXPECT_TRUE(Is<VLJPEGCompressionWidget>(jpeg.get()));
    std::unique_ptr<QWidget> tiff(plugin.CreateCompressionWidget(QStringLiteral("TIF"), QByteArray()));
    EXPECT_TRUE(Is<VLTIFFCompressionWidget>(tiff.get()));
    // A format without options gets no widget, and no description either at the end of this test.
    EXPECT_EQ(plugin.CreateCompressionWidget(QStringLiteral("gif"), QByteArray()), nullptr);

    // A widget of a foreign class must be refused: reading gives empty bytes with ok false, and
    // setting returns false.
    QWidget plain;
    ok = true;
    EXPECT_TRUE(plugin.GetCompressionWidgetSettings(&plain, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(plugin.SetCompressionWidgetSettings(&plain, png.Serialize()));

    // Empty settings are described by the format's defaults. The PNG line below describes the
    // level 2 set above.
    EXPECT_EQ(plugin.DescribeCompressionSettings(QStringLiteral("JPG"), QByteArray()), "75%, fastest");
    EXPECT_EQ(plugin.DescribeCompressionSettings(QStringLiteral("tif"), QByteArray()), "pack bits, RGB 8 bit");
    EXPECT_EQ(plugin.GetCompressionDesc(QStringLiteral("png"), png.Serialize()), "2, Not interlaced, RGB 8 bit + alpha");
    EXPECT_EQ(plugin.DescribeCompressionSettings(QStringLiteral("gif"), QByteArray()), QString());
}

TEST(VLCodecsRegistryTest, TheContainerMakesAndReleasesThePlugin)
{
    VLCodecsContainer container;
    container.Initialize();
    // Fatal, because first() on an empty list is undefined.
    ASSERT_EQ(container.GetPlugins().size(), 1);
    QPointer<VLPlugin> plugin = container.GetPlugins().first();
    EXPECT_TRUE(Is<VLCodecsPlugin>(plugin));
    // A plug-in object of another kind is unregistered but not deleted.
    class Other : public VLPlugin
    {
    public:
        QString GetPluginName() const override { return QStringLiteral("Other"); }
        QString GetPluginID() const override { return QStringLiteral("{1}"); }
    } other;
    // This object is destroyed before the container, being declared after it, so Release has to
    // drop the pointer while the object still exists.
    ASSERT_TRUE(container.RegisterPlugin(&other));
    container.Release();
    EXPECT_TRUE(plugin.isNull());
    EXPECT_TRUE(container.GetPlugins().isEmpty());
    // A virtual call on the object shows that it survived the release.
    EXPECT_EQ(other.GetPluginName(), "Other");

    // The library was pointed at the folder beside the program.
    EXPECT_TRUE(qEnvironmentVariable("MAGICK_CONFIGURE_PATH").endsWith(QStringLiteral("/IM")));
    // An unset variable reads as empty and fails this check, since the configure path is not
    // empty.
    EXPECT_TRUE(qEnvironmentVariable("MAGICK_CODER_MODULE_PATH").startsWith(qEnvironmentVariable("MAGICK_CONFIGURE_PATH")));
    // And its limits are the program's: the system's policy (16000 pixels a
    // side) refuses pictures documents may have.
    EXPECT_GE(MagickCore::GetMagickResourceLimit(MagickCore::WidthResource), 30000u);
    EXPECT_GE(MagickCore::GetMagickResourceLimit(MagickCore::HeightResource), 30000u);
}

// Adds nothing to its base but a suite name. The base's TearDown releases the documents the
// factory created, which is why the test below never releases its own.
class VLCodecsFileManagerTest : public VLCodecsDocumentTest
{
};

TEST_F(VLCodecsFileManagerTest, PhotosOpenAndSaveWithoutPrompts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    VLImageFileManager::InitInstance();
    VLImageFileManager* manager = VLImageFileManager::GetInstance();
    // Registered by address, so it has to be unregistered before it goes out of scope.
    VLCodecsPlugin plugin;
    ASSERT_TRUE(manager->Register(&plugin));
    EXPECT_TRUE(manager->GetSupportedReadFormats().contains(QStringLiteral("jpg")));
    EXPECT_TRUE(manager->GetSupportedWriteFormats().contains(QStringLiteral("tif")));
    EXPECT_TRUE(VLImageFileManager::GetFilterForRead().contains(QStringLiteral("*.png")));

    // A picture saved as PNG, opened as a document, saved again as JPEG and
    // opened once more: no prompts, no dialogs.
    VLImage<KTRGBA32i, 128, 128> picture(40, 30, false);
    // The bytes are alpha, red, green, blue: 0x80 is the green and 0xC0 the blue checked at the
    // end.
    picture.Fill(KTRGBA32i(0xFF2080C0));
    const QString png = folder.filePath(QStringLiteral("photo.png"));
    VLImageFileWriter* writer = manager->CreateWriter(QStringLiteral("png"));
    ASSERT_NE(writer, nullptr);
    writer->WriteImage(picture, QByteArray(), png, false, nullptr);
    EXPECT_EQ(writer->GetStatus(), 0);
    manager->ReleaseWriter(writer);

    VLImageFileReader* reader = manager->CreateReader(QStringLiteral("PNG"));
    ASSERT_NE(reader, nullptr);
    KTDocumentInterface* document = reader->ReadDocument(png, false, nullptr);
    ASSERT_EQ(reader->GetStatus(), 0);
    ASSERT_NE(document, nullptr);
    // The document outlives its reader and is used again below.
    manager->ReleaseReader(reader);
    std::atomic<bool> stop{false};
    // The composite is rebuilt before the save; stop stays false throughout.
    document->RebuildComposition(stop);

    const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    writer = manager->CreateWriter(QStringLiteral("jpg"));
    writer->WriteDocument(document, jpeg, false, nullptr);
    EXPECT_EQ(writer->GetStatus(), 0);
    manager->ReleaseWriter(writer);
    reader = manager->CreateReader(QStringLiteral("jpg"));
    KTDocumentInterface* again = reader->ReadDocument(jpeg, false, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetDocumentSize(), QSize(40, 30));
    KTRGBA32i pixel;
    // The point is the centre of the 40 by 30 picture.
    ASSERT_TRUE(again->GetLayerPixel(1, QPoint(20, 15), pixel));
    // JPEG is lossy, so each channel may be off by 3: blue 0xC0 is 192 and passes from 189 to 195.
    EXPECT_NEAR(pixel.b(), 0xC0, 3);
    EXPECT_NEAR(pixel.g(), 0x80, 3);
    manager->ReleaseReader(reader);
    // Unregistering needs the manager, so it comes before ReleaseInstance.
    EXPECT_TRUE(manager->Unregister(&plugin));
    VLImageFileManager::ReleaseInstance();
}
