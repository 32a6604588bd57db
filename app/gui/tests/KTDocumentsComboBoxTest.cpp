// The documents combo box (role-keyed entries and the Select all box) and
// its delegate (thumbnail box, fitting, lines and sizes).

#include "KTDocumentItemDelegate.h"
#include "KTDocumentsComboBox.h"

#include <KTFooterBar.h>
#include <KTResource.h>

#include <QCheckBox>
#include <QListView>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// A paint device that keeps the texts drawn on it.
class TextRecorder : public QPaintDevice
{
public:
    // The engine below holds a reference to this list, so each text item painted on the device
    // lands here in paint order, elided exactly as the delegate drew it.
    QStringList texts;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // QPainter and the font code ask the device for its size and resolution. A 2000 x 2000 surface
    // at 96 dpi has room for the 1600 pixel wide item that is painted on it.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        // Qt asks for the pixel ratio a second time as a fixed-point integer. For a ratio of 1
        // that is the scale factor itself, so this answer has to agree with the one above.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from emulating operations on its own, so text
        // arrives at drawTextItem as text and not as filled paths.
        explicit Engine(QStringList& texts) : QPaintEngine(AllFeatures), m_texts(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // QPaintEngine declares this, drawPixmap, begin, end and type as pure virtual, so they
        // need bodies even though the tests look at text alone.
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_texts.append(item.text()); }
        Type type() const override { return User; }

    private:
        QStringList& m_texts;
    };
    // Mutable because paintEngine() is const in QPaintDevice but has to hand out a non-const
    // engine.
    mutable Engine m_engine{texts};
};

class KTDocumentsComboBoxTest : public ::testing::Test
{
protected:
    // Looks the box up by object name on each call and gives null if the footer bar has no such
    // child. The test that uses it asserts on that first.
    QCheckBox* SelectAll() const { return box.FooterBar()->findChild<QCheckBox*>(QStringLiteral("SELECTALL")); }
    // Meant for an empty box: entry i goes to row i with the name "doc i". Later writes use the
    // row InsertItem returns, and the unchecked state is written explicitly so that every entry
    // takes part in the Select all count.
    void AddEntries(int n)
    {
        for (int i = 0; i < n; ++i) {
            const int at = box.InsertItem(i);
            box.SetDocumentName(at, QStringLiteral("doc %1").arg(i));
            box.SetChecked(at, false);
        }
    }

    KTDocumentsComboBox box;
};

TEST_F(KTDocumentsComboBoxTest, EntriesKeepTheirDataByRole)
{
    box.InsertItem(0);
    box.InsertItem(1);
    // Made-up addresses that point to no object. The checks compare the pointers and must not
    // dereference them.
    auto* document = reinterpret_cast<KTDocumentInterface*>(0x1000);
    auto* batch = reinterpret_cast<KTBatchDocument*>(0x2000);
    box.SetDocumentName(0, QStringLiteral("photo.jpg"));
    box.SetDocumentInfo(0, QStringLiteral("6000x4000,  JPG"));
    box.SetThumbnail(0, QImage(8, 4, QImage::Format_ARGB32));
    box.SetDocumentPointer(0, document);
    box.SetBatchPointer(1, batch);

    EXPECT_EQ(box.GetDocumentName(0), QStringLiteral("photo.jpg"));
    // The info text sits under Qt::UserRole + 1. The delegate tests below write the same role
    // straight into a bare model, so the two classes have to agree on the number.
    EXPECT_EQ(box.GetItemData(0, Qt::UserRole + 1).toString(), QStringLiteral("6000x4000,  JPG"));
    EXPECT_EQ(box.GetDocumentInfo(0), QStringLiteral("6000x4000,  JPG"));
    EXPECT_EQ(box.GetThumbnail(0).size(), QSize(8, 4));
    EXPECT_EQ(box.IndexOf(document), 0);
    EXPECT_EQ(box.IndexOf(batch), 1);
    EXPECT_EQ(box.GetBatchPointer(1), batch);

    // Row 1 was given nothing but a batch pointer. The other getters must turn its missing data
    // into an empty string, a null image, a null pointer or false.
    EXPECT_EQ(box.GetDocumentName(1), QString());
    EXPECT_EQ(box.GetDocumentInfo(1), QString());
    EXPECT_TRUE(box.GetThumbnail(1).isNull());
    EXPECT_EQ(box.GetDocumentPointer(1), nullptr);
    EXPECT_FALSE(box.IsChecked(1));
    // Row 1 has a null document pointer, so a plain comparison would find it here and return 1. A
    // null argument therefore has to give -1.
    EXPECT_EQ(box.IndexOf(static_cast<KTDocumentInterface*>(nullptr)), -1)
        << "an entry without a document is no match";
    EXPECT_EQ(box.IndexOf(reinterpret_cast<KTBatchDocument*>(0x3000)), -1);
}

TEST_F(KTDocumentsComboBoxTest, SelectAllShowsNoneSomeOrAll)
{
    ASSERT_NE(SelectAll(), nullptr);
    EXPECT_EQ(SelectAll()->text(), QStringLiteral("Select all:"));
    AddEntries(3);
    box.SetChecked(1, true);
    EXPECT_EQ(SelectAll()->checkState(), Qt::PartiallyChecked);
    // A new name and a new thumbnail change the entry's data too, but one of three entries is
    // still checked, so the box must stay as it is.
    box.SetDocumentName(0, QStringLiteral("renamed"));
    box.SetThumbnail(2, QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(SelectAll()->checkState(), Qt::PartiallyChecked) << "other writes leave it";
    box.SetChecked(0, true);
    box.SetChecked(2, true);
    EXPECT_EQ(SelectAll()->checkState(), Qt::Checked);
    box.SetChecked(0, false);
    EXPECT_EQ(SelectAll()->checkState(), Qt::PartiallyChecked);

    SelectAll()->click();
    EXPECT_EQ(SelectAll()->checkState(), Qt::Checked) << "partly checked, a click means all";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(box.IsChecked(i)) << i;
    // From fully checked, the next click clears every entry. Together with the click before, this
    // shows that a click on the box writes through to the entries.
    SelectAll()->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(box.IsChecked(i)) << i;

    // Removed from the last row to the first, so the remaining row numbers stay valid. The entries
    // were all unchecked before, yet the box ends up checked: with nothing left, no entry is
    // unchecked.
    box.RemoveItem(2);
    box.RemoveItem(1);
    box.RemoveItem(0);
    EXPECT_EQ(SelectAll()->checkState(), Qt::Checked) << "no entry left";
}

TEST(KTDocumentItemDelegateTest, ThumbnailsCoverTheirBoxCroppedToTheMiddle)
{
    QStyleOptionViewItem option;
    option.decorationSize = QSize(30, 30);
    // The box takes the decoration's height and is wider than it. Whole pixels make the ratio vary
    // a little: 43 / 30 is about 1.43, 22 / 16 about 1.38.
    EXPECT_EQ(KTDocumentItemDelegate::ThumbnailBox(option), QSize(43, 30));
    option.decorationSize = QSize(16, 16);
    EXPECT_EQ(KTDocumentItemDelegate::ThumbnailBox(option), QSize(22, 16));

    // Red rises with the column, so the columns kept tell where the crop is.
    QImage wide(200, 100, QImage::Format_RGB32);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            wide.setPixel(x, y, qRgb(x, 0, 0));
    // To cover 43 x 30, the 200 x 100 image is scaled by the larger of 43 / 200 and 30 / 100,
    // which is 0.3, giving 60 x 30. Of the 17 surplus columns, 8 go on the left and 9 on the
    // right.
    const QImage fitted = KTDocumentItemDelegate::FitThumbnail(QSize(43, 30), wide);
    ASSERT_EQ(fitted.size(), QSize(43, 30));
    // Scaled to 60 x 30, column c shows about source column (c + 0.5) x 10/3;
    // the crop starts at scaled column 8.
    EXPECT_NEAR(qRed(fitted.pixel(0, 15)), 28, 3);
    // The last column is scaled column 8 + 42 = 50, so red is near 50.5 x 10 / 3 = 168. The
    // tolerance of 3 leaves room for the smoothing.
    EXPECT_NEAR(qRed(fitted.pixel(42, 15)), 168, 3);

    // Here the width decides: 43 / 50 = 0.86 gives 43 x 172, and rows are cut instead of columns.
    // The pixels are left uninitialised because the size is all that is compared.
    const QImage tall = KTDocumentItemDelegate::FitThumbnail(QSize(43, 30), QImage(50, 200, QImage::Format_RGB32));
    EXPECT_EQ(tall.size(), QSize(43, 30));
    EXPECT_TRUE(KTDocumentItemDelegate::FitThumbnail(QSize(43, 30), QImage()).isNull());
}

TEST(KTDocumentItemDelegateTest, SizesComeFromTheBoxAndTheTexts)
{
    KTDocumentItemDelegate delegate;
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("photo.jpg"));
    model.setData(model.index(0, 0), QStringLiteral("6000x4000,  JPG"), Qt::UserRole + 1);
    QStyleOptionViewItem option;
    option.decorationSize = QSize(30, 30);
    const QSize hint = delegate.sizeHint(option, model.index(0, 0));
    // The sum is 58 and ends with the 43 of the thumbnail box for a 30 pixel decoration. The texts
    // add nothing to the hint, which is why the ideal width below has to be greater, while both
    // heights agree.
    EXPECT_EQ(hint.width(), 3 + 2 * 6 + 43);
    EXPECT_GE(hint.height(), 30);
    const QSize ideal = delegate.IdealItemSize(option, model.index(0, 0));
    EXPECT_GT(ideal.width(), hint.width());
    EXPECT_EQ(ideal.height(), hint.height());
}

TEST(KTDocumentItemDelegateTest, ALongNameIsElidedInThePopupOnly)
{
    KTDocumentItemDelegate delegate;
    QStandardItemModel model(1, 1);
    // Measured in the name's own font, which the theme's resources give
    // (tests before this one may have loaded them or not).
    const QFont font = qvariant_cast<QFont>(KTResource::GetData(KTResource::PopupItemAreaTopItemFont));
    QString name = QStringLiteral("a-very-long-document-name");
    // Lengthened by measured width, not by a count of characters, so that the name is far beyond
    // the 300 pixels checked below whatever font the resources give.
    while (QFontMetrics(font).horizontalAdvance(name) < 700)
        name += QStringLiteral("-and-longer");
    model.setData(model.index(0, 0), name);
    model.setData(model.index(0, 0), QStringLiteral("6000x4000,  JPG"), Qt::UserRole + 1);
    QStyleOptionViewItem option;
    // At 1600 pixels the item is much wider than the popup text may become, so an elided name
    // comes from the delegate's own limit and not from lack of room.
    option.rect = QRect(0, 0, 1600, 40);
    option.decorationSize = QSize(30, 30);

    // Paints the same item on a fresh recorder, either as a popup row or as the closed combo box,
    // and returns the name as it was drawn. Eliding at the end keeps the front of the name, so
    // filtering by its beginning finds both forms and skips the info line.
    auto paintedName = [&](bool popup) {
        TextRecorder device;
        QPainter painter(&device);
        if (popup)
            delegate.paint(&painter, option, model.index(0, 0));
        else
            delegate.PaintOnComboBox(&painter, option, model.index(0, 0));
        painter.end();
        const QStringList names = device.texts.filter(QStringLiteral("a-very-long"));
        return names.isEmpty() ? QString() : names.first();
    };
    const QString popup = paintedName(true);
    // 0x2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(popup.endsWith(QChar(0x2026))) << popup.toStdString();
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(popup), 300);
    EXPECT_EQ(paintedName(false), name);
}

TEST(KTDocumentItemDelegateTest, OnlyLeftPressesAreClicks)
{
    KTDocumentItemDelegate delegate;
    QStandardItemModel model(1, 1);
    QSignalSpy clicked(&delegate, &KTComboBoxItemDelegate::Clicked);
    QSignalSpy doubleClicked(&delegate, &KTComboBoxItemDelegate::DoubleClicked);
    QStyleOptionViewItem option;
    struct Case
    {
        QEvent::Type type;
        Qt::MouseButton button;
        int clicks;
        int doubles;
    };
    // The counts are running totals, since the spies are not cleared between cases. A double click
    // raises DoubleClicked alone and leaves the click count at 1. A release adds to neither.
    const Case cases[] = {{QEvent::MouseButtonPress, Qt::RightButton, 0, 0},
                          {QEvent::MouseButtonPress, Qt::LeftButton, 1, 0},
                          {QEvent::MouseButtonDblClick, Qt::LeftButton, 1, 1},
                          {QEvent::MouseButtonRelease, Qt::LeftButton, 1, 1}};
    for (const Case& c : cases) {
        QMouseEvent event(c.type, QPointF(2, 2), c.button, c.button, Qt::NoModifier);
        QAbstractItemDelegate& base = delegate; // public there
        // False tells the view that the event was not consumed, so its own handling of the press
        // goes on.
        EXPECT_FALSE(base.editorEvent(&event, &model, option, model.index(0, 0)));
        EXPECT_EQ(clicked.count(), c.clicks);
        EXPECT_EQ(doubleClicked.count(), c.doubles);
    }
    // Without an editor an entry cannot be edited in place.
    EXPECT_EQ(delegate.createEditor(nullptr, option, model.index(0, 0)), nullptr);
}

} // namespace
