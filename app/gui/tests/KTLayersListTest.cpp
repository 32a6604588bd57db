// The layers list and its row painter over real documents: row geometry,
// hit tests, painting, renaming, the state checks of the menus, the mouse,
// thumbnail sizes and keyboard navigation.

#include "KTLayerDelegate.h"
#include "KTLayersListView.h"
#include "KTShortcut.h"
#include "VLDocumentTestSupport.h"

#include <KTDocumentModel.h>
#include <VLStatisticsService.h>
#include <KTResource.h>
#include <KestUndoStack.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QJsonObject>
#include <QStandardItemModel>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

using VLGuiTest::DocumentFixture;

// Makes a solid image. The callers pass 32-bit values with FF in the top byte, such as
// 0xFF00FF00u, so their layers are opaque.
VLImageRGBA32 LayerImage(int width, int height, quint32 pixel)
{
    VLImageRGBA32 image(width, height, true);
    image.Fill(pixel);
    return image;
}

// The "type" of every usage event of a name, as the worker delivers them.
class EyeEvents : public VLStatisticsService
{
public:
    bool IsReady() override { return true; }
    void Deliver(const QJsonObject& event) override
    {
        // Other events are dropped before they are counted, so the count given to WaitFor refers
        // to eye clicks alone.
        if (event.value(QStringLiteral("event")).toString() != QStringLiteral("layer_hide_layer"))
            return;
        // Deliver can run on another thread than the test, so the list is written and read under
        // the same mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_types << event.value(QStringLiteral("properties")).toObject().value(QStringLiteral("type")).toString();
        m_arrived.notify_all();
    }
    // Waits (boundedly) for the count of events to arrive.
    QStringList WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before sleeping and after each wake-up, so events that came
        // before the call count too. After 20 seconds the list is returned as it stands: a missing
        // event then shows up as a failed comparison in the test, not as a hang.
        m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_types.size() >= count; });
        return m_types;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QStringList m_types;
};

// The built-in theme constants (no theme file read) with the pictures of
// a built-in theme, for one test.
class LayerTheme
{
public:
    // The current search paths are stored in the initializer, before the body replaces them. QDir
    // keeps them for the whole process, so they must be put back for the tests that follow.
    LayerTheme() : m_paths(QDir::searchPaths(QStringLiteral("theme")))
    {
        QDir::setSearchPaths(QStringLiteral("theme"), {});
        // Runs while the "theme" prefix has no folder, which is what leaves the built-in constants
        // in force. Setting the picture path first would let a theme file be found here.
        KTResource::InitResource();
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Medium")});
    }
    ~LayerTheme() { QDir::setSearchPaths(QStringLiteral("theme"), m_paths); }

private:
    const QStringList m_paths;
};

// One painted row of a plain model, for the delegate on its own.
class LayerRowFixture : public ::testing::Test
{
protected:
    // A member of the fixture, so the theme is in place before a test body creates its delegate.
    LayerTheme theme;

    // Appends a row and returns its index. The index holds until the model is cleared, so tests
    // that call model.clear() must ask for a new row afterwards.
    QModelIndex Row(const QMap<int, QVariant>& roles)
    {
        auto* item = new QStandardItem(QStringLiteral("Layer name"));
        // The defaults are set before the given roles, so a test can override them, as one does by
        // passing MaskEnabledRole as false.
        item->setData(true, KTDocumentModel::VisibleRole);
        item->setData(true, KTDocumentModel::MaskEnabledRole);
        for (auto it = roles.begin(); it != roles.end(); ++it)
            item->setData(it.value(), it.key());
        // The model owns the item from here on. The index is taken after this, because an item
        // outside a model has no valid index.
        model.appendRow(item);
        return item->index();
    }

    // Paints one row at the height the delegate asks for, over a dark blue ground. Pixels that are
    // still exactly that blue were not touched by the delegate, which the selection test relies
    // on.
    static QImage Paint(KTLayerDelegate& delegate, const QModelIndex& index, int width = 300)
    {
        const QSize size(width, delegate.sizeHint({}, index).height());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::darkBlue);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(), size);
        option.state = QStyle::State_Enabled;
        delegate.paint(&painter, option, index);
        return image;
    }

    // The row without its one-pixel border, which is the rectangle the delegate's part functions
    // are given in these tests. A row 44 high and 300 wide gives (1, 1) with 298 x 42.
    static QRect Inner(const KTLayerDelegate& delegate, const QModelIndex& index, int width = 300)
    {
        return QRect(0, 0, width, delegate.sizeHint({}, index).height()).adjusted(1, 1, -1, -1);
    }

    QStandardItemModel model;
};

TEST_F(LayerRowFixture, RowsAndThumbnailsFollowTheTypeAndTheCanvasRatio)
{
    // For the three thumbnail sizes the row is 13 pixels higher than the thumbnail: 21 + 13 = 34,
    // 17 + 13 = 30, 26 + 13 = 39. Without thumbnails the row is 30 with a 15 pixel square. A wide
    // canvas lowers the thumbnail and so the row; a tall one narrows the thumbnail and keeps the
    // height.
    const struct
    {
        KTLayerDelegate::Type type;
        double ratio;
        int rowHeight;
        QSize thumbnail;
    } cases[] = {
        {KTLayerDelegate::NoThumbnails, 1.0, 30, {15, 15}},    {KTLayerDelegate::SmallThumbnails, 1.0, 34, {21, 21}},
        {KTLayerDelegate::SmallThumbnails, 1.5, 30, {25, 17}}, {KTLayerDelegate::SmallThumbnails, 0.5, 34, {10, 21}},
        {KTLayerDelegate::MediumThumbnails, 1.0, 44, {31, 31}}, {KTLayerDelegate::LargeThumbnails, 1.0, 56, {43, 43}},
        {KTLayerDelegate::LargeThumbnails, 1.5, 39, {39, 26}},
    };
    const QModelIndex index = Row({});
    for (const auto& c : cases) {
        KTLayerDelegate delegate(c.ratio, c.type, nullptr);
        SCOPED_TRACE(testing::Message() << int(c.type) << " at " << c.ratio);
        EXPECT_EQ(delegate.sizeHint({}, index).height(), c.rowHeight);
        EXPECT_EQ(delegate.VisibleColumnWidth(), 32); // before the first paint
        // The paint stands between the two checks on purpose: the column width above is that of a
        // delegate that has not painted, the thumbnail below that of one that has.
        Paint(delegate, index);
        const QRect thumb = delegate.LayerThumbRect(Inner(delegate, index), index);
        EXPECT_EQ(thumb.size(), c.thumbnail);
        if (c.type == KTLayerDelegate::SmallThumbnails && c.ratio == 1.0) {
            // The thumbnail is centred in the height of 34: 7 pixels above it, 21 of its own and 6
            // below.
            EXPECT_EQ(thumb.topLeft(), QPoint(43, 7));
        }
    }
}

TEST_F(LayerRowFixture, ClippingMasksAndNestedRowsAreIndented)
{
    KTLayerDelegate delegate(1.0, KTLayerDelegate::SmallThumbnails, nullptr);
    const QModelIndex plain = Row({});
    const QModelIndex clipped = Row({{KTDocumentModel::ClippingMaskRole, true}});
    const QModelIndex nested = Row({{KTDocumentModel::GroupDepthRole, 2}});
    const QModelIndex group = Row({{KTDocumentModel::GroupDepthRole, 2}, {KTDocumentModel::GroupRole, true}});
    const QModelIndex topGroup = Row({{KTDocumentModel::GroupRole, true}});
    // One rectangle serves all five rows, so the differences measured below come from the
    // indentation alone.
    const QRect r = Inner(delegate, plain);
    const int left = delegate.LayerThumbRect(r, plain).left();
    // A clipping mask moves in by 15. A group at depth 2 moves by 30, which is 15 a level, and a
    // layer at the same depth by 34, four more than the group.
    EXPECT_EQ(delegate.LayerThumbRect(r, clipped).left() - left, 15);
    EXPECT_EQ(delegate.LayerThumbRect(r, nested).left() - left, 34);
    EXPECT_EQ(delegate.GroupRect(r, group).left() - delegate.GroupRect(r, topGroup).left(), 30);
}

TEST_F(LayerRowFixture, ClicksNameThePartOfTheRowUnderThem)
{
    KTLayerDelegate delegate(1.0, KTLayerDelegate::MediumThumbnails, nullptr);
    // The picture in the mask role is what gives a row its mask and link parts; its content does
    // not matter to the hit tests.
    QImage mask(8, 8, QImage::Format_ARGB32);
    mask.fill(Qt::white);
    const QModelIndex plain = Row({});
    const QModelIndex masked = Row({{KTDocumentModel::MaskThumbnailRole, mask}});
    const QModelIndex maskedGroup
        = Row({{KTDocumentModel::MaskThumbnailRole, mask}, {KTDocumentModel::GroupRole, true}});
    // MouseClick takes the full row, while the part functions take the inner rectangle. Passing
    // one for the other would shift the areas by a pixel.
    const QRect row(0, 0, 300, delegate.sizeHint({}, plain).height());
    const QRect r = row.adjusted(1, 1, -1, -1);
    Paint(delegate, plain);

    // Eight pixels to the right of the thumbnail, at mid-height: already in the name, although no
    // text rectangle is asked for.
    const QPoint afterThumb(delegate.LayerThumbRect(r, plain).right() + 8, r.center().y());
    EXPECT_EQ(delegate.MouseClick(plain, afterThumb, row), KTLayerDelegate::NameArea);
    EXPECT_EQ(delegate.MouseClick(plain, QPoint(5, r.center().y()), row), KTLayerDelegate::VisibilityArea);
    EXPECT_EQ(delegate.MouseClick(plain, delegate.LayerThumbRect(r, plain).center(), row),
              KTLayerDelegate::LayerThumbnailArea);
    EXPECT_EQ(delegate.MouseClick(masked, delegate.LinkRect(r, masked).center(), row), KTLayerDelegate::LinkArea);
    EXPECT_EQ(delegate.MouseClick(masked, delegate.MaskThumbRect(r, masked).center(), row),
              KTLayerDelegate::MaskThumbnailArea);
    // A group with a mask has no link to click, so the spot where a layer's link would be must
    // answer something else.
    EXPECT_NE(delegate.MouseClick(maskedGroup, delegate.LinkRect(r, maskedGroup).center(), row),
              KTLayerDelegate::LinkArea);
    EXPECT_EQ(delegate.MouseClick(maskedGroup, delegate.GroupArrowRect(r, maskedGroup).center(), row),
              KTLayerDelegate::GroupArrowArea);
    EXPECT_EQ(delegate.MouseClick(maskedGroup, delegate.GroupIconRect(r, maskedGroup).center(), row),
              KTLayerDelegate::GroupIconArea);
    // The last pixels at the right end belong to no part, even though the point is inside the row.
    EXPECT_EQ(delegate.MouseClick(plain, QPoint(r.right() - 5, r.center().y()), row), KTLayerDelegate::NoArea);
}

TEST_F(LayerRowFixture, ArrowHoverAnswersOncePerChange)
{
    KTLayerDelegate delegate(1.0, KTLayerDelegate::MediumThumbnails, nullptr);
    const QModelIndex layer = Row({});
    const QModelIndex group = Row({{KTDocumentModel::GroupRole, true}});
    Paint(delegate, group);
    const QRect r = Inner(delegate, group);
    const QPoint on = delegate.GroupArrowRect(r, group).center();
    // Near the top right corner of the row, far from the arrow at its left.
    const QPoint off(r.right() - 3, r.top() + 2);
    // The answer is true when the hover state of the arrow changes, not when the mouse is over it.
    // Starting outside the arrow is therefore no change, and a second move on the arrow is none
    // either.
    EXPECT_FALSE(delegate.UpdateGroupIndex(group, off, {}));
    EXPECT_TRUE(delegate.UpdateGroupIndex(group, on, {}));
    EXPECT_FALSE(delegate.UpdateGroupIndex(group, on, {}));
    // A move over a plain layer leaves the hover state as it was. The next line depends on this:
    // leaving the arrow can still be reported as a change.
    EXPECT_FALSE(delegate.UpdateGroupIndex(layer, off, {}));
    EXPECT_TRUE(delegate.UpdateGroupIndex(group, off, {}));
    // The row stays remembered after the mouse has left the arrow.
    EXPECT_EQ(delegate.HoveredGroupRow(), group.row());
}

// The group's arrow answers a click where it is drawn, open or closed: the
// middle of its painted pixels (those in its column that differ from the
// row's ground) is in the arrow's area.
TEST_F(LayerRowFixture, TheGroupArrowAnswersWhereItIsDrawnOpenOrClosed)
{
    for (const bool collapsed : {false, true}) {
        SCOPED_TRACE(collapsed ? "closed" : "open");
        KTLayerDelegate delegate(1.0, KTLayerDelegate::MediumThumbnails, nullptr);
        const QModelIndex group = Row({{KTDocumentModel::GroupRole, true},
                                       {KTDocumentModel::GroupCollapsedRole, collapsed}});
        const QImage image = Paint(delegate, group);
        const QRect r = Inner(delegate, group);
        const QRect arrow = delegate.GroupArrowRect(r, group);
        // The reference colour comes from the arrow's own column, just under the top edge of the
        // inner rectangle, where no arrow is expected.
        const QRgb ground = image.pixel(arrow.left(), r.top() + 1);
        QRect drawn;
        // The scan covers the whole height of the row, not just the arrow's rectangle. An arrow
        // painted above or below the area that answers clicks is then still found, and the click
        // on its middle fails the test.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = arrow.left(); x <= arrow.right(); ++x)
                if (image.pixel(x, y) != ground)
                    drawn |= QRect(x, y, 1, 1);
        // With nothing painted the rectangle would be empty and its centre meaningless, so the
        // test stops here.
        ASSERT_FALSE(drawn.isEmpty());
        const QRect row(0, 0, 300, image.height());
        EXPECT_EQ(delegate.MouseClick(group, drawn.center(), row), KTLayerDelegate::GroupArrowArea)
            << "drawn at " << drawn.top() << " to " << drawn.bottom() << ", answers at " << arrow.top() << " to "
            << arrow.bottom();
    }
}

TEST_F(LayerRowFixture, LockIconsFollowTheLockBits)
{
    KTLayerDelegate delegate(1.0, KTLayerDelegate::MediumThumbnails, nullptr);
    // Clears the model, paints a single row with the given bits and cuts out the lock's place. The
    // pictures can be compared directly because each comes from row 0 of an otherwise equal model.
    auto lockArea = [&](uint locks) {
        model.clear();
        const QModelIndex index = Row({{KTDocumentModel::LockFlagsRole, locks}});
        return Paint(delegate, index).copy(delegate.LockRect(Inner(delegate, index)));
    };
    const QImage none = lockArea(0);
    const QImage full = lockArea(8);
    // Bit 8 decides: 9 (8 + 1) and 15 (8 + 4 + 2 + 1) look like 8 alone. Without it, any of the
    // lower bits tried here gives the partial icon: 2, and 5 (4 + 1).
    EXPECT_EQ(lockArea(9), full);
    EXPECT_EQ(lockArea(15), full);
    const QImage partial = lockArea(2);
    EXPECT_EQ(lockArea(5), partial);
    // The equalities above would also hold if no icon were painted at all, so the three pictures
    // must differ from each other as well.
    EXPECT_NE(full, none);
    EXPECT_NE(partial, none);
    EXPECT_NE(partial, full);
}

TEST_F(LayerRowFixture, ThumbnailsShowTheCheckerboardTheDisabledMaskAndTheSelection)
{
    KTLayerDelegate delegate(1.0, KTLayerDelegate::LargeThumbnails, nullptr);
    QImage half(40, 40, QImage::Format_ARGB32);
    half.fill(QColor(255, 0, 0, 128));
    QImage mask(40, 40, QImage::Format_ARGB32);
    mask.fill(Qt::black);
    const QModelIndex index = Row({{KTDocumentModel::LayerThumbnailRole, half},
                                   {KTDocumentModel::MaskThumbnailRole, mask},
                                   {KTDocumentModel::MaskEnabledRole, false},
                                   {KTDocumentModel::LayerSelectedRole, true}});
    const QImage painted = Paint(delegate, index);
    const QRect r = Inner(delegate, index);
    const QRect thumb = delegate.LayerThumbRect(r, index);

    // Half-transparent red over white and over grey cells: two tones.
    QSet<QRgb> tones;
    // Seventeen pixels along one line, enough to cross from one cell of the checkerboard into the
    // next. The layer's picture has a single colour, so a second tone can come only from the
    // ground behind it.
    for (int x = thumb.left() + 3; x < thumb.left() + 20; ++x)
        tones.insert(painted.pixel(x, thumb.top() + 10));
    EXPECT_EQ(tones.size(), 2);
    for (QRgb tone : tones)
        EXPECT_GT(qRed(tone), qGreen(tone));

    // A red cross over the black mask, at its centre.
    const QColor centre = painted.pixelColor(delegate.MaskThumbRect(r, index).center());
    // The mask picture is black, so red at its centre must be the cross.
    EXPECT_GT(centre.red(), 150);
    EXPECT_LT(centre.green(), 80);

    // The brackets stand outside a selected thumbnail's corners, in black,
    // with a white line on its edge.
    EXPECT_LT(painted.pixelColor(thumb.left() - 3, thumb.top() - 3).lightness(), 60);
    const QColor edge = painted.pixelColor(thumb.left() + 5, thumb.top());
    EXPECT_GT(edge.lightness(), 200);
    // Not selected: no brackets.
    model.clear();
    const QModelIndex plain = Row({{KTDocumentModel::LayerThumbnailRole, half}});
    // The thumbnail rectangle of the first row is used again: the new row has the same type and
    // ratio, so its corner is in the same place. The exact ground colour shows that nothing was
    // painted there.
    EXPECT_EQ(Paint(delegate, plain).pixel(thumb.left() - 3, thumb.top() - 3), QColor(Qt::darkBlue).rgb());
}

// ---------------------------------------------------------------------------
// The list over a document bound to a view

class LayersListTest : public DocumentFixture
{
public:
    // The reverse of the order in Bind. The list shows the view's model and selection, and the
    // view shows the document, so each goes before the thing it uses.
    void TearDown() override
    {
        list.reset();
        view.reset();
        DocumentFixture::TearDown();
    }

    // Raster layers named L1 (top) to Ln, each 40 x 40 at the top-left.
    void Make(int layers, QSize canvas = QSize(400, 400))
    {
        // Layer i is inserted at index i, and indices count from 1 at the top. Row r of the list
        // is therefore layer r + 1 in the tests: row 0 is L1, with index 1. Groups count as well,
        // so creating one moves the layers below it down by one index.
        document = NewDocument(canvas);
        for (int i = 1; i <= layers; ++i)
            ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L%1").arg(i),
                                                       LayerImage(40, 40, 0xFF000000u | quint32(i * 40)),
                                                       QPoint(0, 0), 0, 1.0, uint(i)));
    }

    void Bind()
    {
        // The view gets its document before the list gets the view, so the list finds a model to
        // show. It is resized and shown first because At and Click need rows that are laid out.
        view = NewView(QSize(200, 200));
        view->SetDocument(document);
        list = std::make_unique<KTLayersListView>();
        list->resize(320, 480);
        list->show();
        list->SetDocumentView(view.get());
        Settle();
    }

    // Queued state transitions and thumbnail jobs run.
    static void Settle()
    {
        // A finished thumbnail job can queue an event, and handling an event can start another
        // job, so one pass is not enough. Five rounds let such chains run out while keeping the
        // wait bounded.
        for (int i = 0; i < 5; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // This is the view's layer selection, not one of the list's own, so a change made here is seen
    // by the view too.
    QItemSelectionModel* Selection() const { return list->selectionModel(); }

    void Select(const QList<int>& rows)
    {
        // Clearing first makes the given rows the whole selection; an empty list leaves nothing
        // selected. The wait at the end lets the menu checks follow before a test reads them.
        Selection()->clearSelection();
        for (int row : rows)
            Selection()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
        Settle();
    }

    QList<int> Selected() const
    {
        QList<int> rows;
        for (const QModelIndex& index : Selection()->selectedRows())
            rows << index.row();
        // The selection model does not promise rows in list order, so they are sorted to be
        // comparable with a fixed list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The targets of a click. Link needs a row with a mask and Arrow a group; Empty lies outside
    // the rows and ignores the row number.
    enum Part { Eye, Thumbnail, Name, Link, Arrow, Empty };
    // Returns a point in viewport coordinates. The delegate works from the row's own origin, so
    // its rectangles are shifted by the row's top left corner. For a row 44 high that starts at y
    // = 44, the inner centre is y = 21 and the eye is clicked at y = 65.
    QPoint At(int row, Part part) const
    {
        const QModelIndex index = list->model()->index(row, 0);
        const QRect rect = list->visualRect(index);
        const QRect r = QRect(QPoint(), rect.size()).adjusted(1, 1, -1, -1);
        KTLayerDelegate* delegate = list->GetDelegate();
        switch (part) {
        case Eye:
            return rect.topLeft() + QPoint(8, r.center().y());
        case Thumbnail:
            return rect.topLeft() + delegate->LayerThumbRect(r, index).center();
        case Name:
            return rect.topLeft() + delegate->TextRect(r, index).center();
        case Link:
            return rect.topLeft() + delegate->LinkRect(r, index).center();
        case Arrow:
            return rect.topLeft() + delegate->GroupArrowRect(r, index).center();
        case Empty:
            break;
        }
        // Just above the bottom of the viewport. This is empty space as long as the rows do not
        // reach that far down.
        return QPoint(20, list->viewport()->height() - 5);
    }

    void Click(int row, Part part, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        // The event goes to the viewport, since that is the widget that receives the mouse in an
        // item view and whose coordinates At returns.
        QTest::mouseClick(list->viewport(), button, modifiers, At(row, part));
        Settle();
    }

    // Entries are looked up by a fixed name, which may differ from the text shown: "Delete layer"
    // is still the name while the entry reads "Delete Layers". A slash in a menu name leads into a
    // submenu, as in "Arrange/Reverse".
    bool RowEnabled(const char* text) const { return list->RowAction(QLatin1String(text))->isEnabled(); }
    bool MenuEnabled(const char* text) const { return list->LayerMenuAction(QLatin1String(text))->isEnabled(); }

    // Declared first, so the theme exists before the list and its delegate are created and
    // outlives them.
    LayerTheme theme;
    // Set by Make and not deleted by this class; a further call to Make points it at a new
    // document.
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<VLDocumentView> view;
    std::unique_ptr<KTLayersListView> list;
};

TEST_F(LayersListTest, BindingShowsTheDocumentsRowsAndUnbindingLocks)
{
    Make(3);
    Bind();
    ASSERT_EQ(list->model()->rowCount(), 3);
    // The list keeps no copies: model, selection and undo stack are the very objects of the view.
    EXPECT_EQ(list->model(), view->GetModel());
    EXPECT_EQ(list->selectionModel(), view->GetLayerSelection());
    EXPECT_EQ(list->GetDelegate()->GetHistoryStack(), view->GetHistory());
    EXPECT_TRUE(list->isEnabled());
    // A null view is a valid argument and unbinds the list: the model goes and the layer entries
    // are disabled.
    list->SetDocumentView(nullptr);
    Settle();
    EXPECT_EQ(list->model(), nullptr);
    EXPECT_FALSE(list->LayerMenuAction(QStringLiteral("Duplicate layer"))->isEnabled());
}

TEST_F(LayersListTest, RenamingPushesOneCommandAndWithoutAStackRenamesDirectly)
{
    Make(2);
    Bind();
    KestUndoStack* history = view->GetHistory();
    const int before = history->count();
    list->GetDelegate()->SetLayerName(1, document, QStringLiteral("L1")); // unchanged, still a step
    ASSERT_EQ(history->count(), before + 1);
    EXPECT_EQ(history->text(history->count() - 1), QStringLiteral("Set layer name"));
    list->GetDelegate()->SetLayerName(2, document, QStringLiteral("Back"));
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("Back"));
    // The two names were pushed as separate steps, so one undo takes back "Back" and leaves the
    // first step alone.
    history->undo();
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("L2"));

    // This delegate belongs to no list and was given no undo stack, so the name goes straight into
    // the document. An empty name is accepted, and the view's history does not grow.
    KTLayerDelegate direct(1.0, KTLayerDelegate::SmallThumbnails, nullptr);
    const int steps = history->count();
    direct.SetLayerName(1, document, QString());
    EXPECT_EQ(document->GetLayerName(1), QString());
    EXPECT_EQ(history->count(), steps);
}

TEST_F(LayersListTest, OneRowChecksFollowTheLayerAndItsNeighbours)
{
    // A case starts from a document with L1 alone. The build function changes it before the list
    // is bound, then the row is selected and the check reads the entries.
    struct Case
    {
        const char* name;
        std::function<void(KTDocumentInterface*)> build;
        int row;
        std::function<void(LayersListTest&)> check;
    };
    const QList<Case> cases = {
        {"single raster layer", [](KTDocumentInterface*) {}, 0,
         [](LayersListTest& t) {
             // The last remaining layer cannot be deleted, though an image can still be loaded
             // into it.
             EXPECT_FALSE(t.RowEnabled("Delete layer"));
             EXPECT_FALSE(t.MenuEnabled("Delete layer"));
             EXPECT_TRUE(t.RowEnabled("Load image to layer"));
         }},
        {"second raster layer", [](KTDocumentInterface* d) {
             // Index 2 puts the new layer under L1, which gives L1 something to merge with.
             ASSERT_TRUE(d->InsertLayerWithImage("Extra", LayerImage(8, 8, 0xFF00FF00u), QPoint(), 0, 1.0, 2));
         }, 0,
         [](LayersListTest& t) {
             EXPECT_TRUE(t.RowEnabled("Delete layer"));
             EXPECT_TRUE(t.MenuEnabled("Delete layer"));
             EXPECT_TRUE(t.RowEnabled("Merge Previous"));
             EXPECT_EQ(t.list->LayerMenuAction("Merge down")->text(), QStringLiteral("Merge down"));
             EXPECT_TRUE(t.list->LayerMenuAction("Merge down")->shortcut().isEmpty());
         }},
        {"mask", [](KTDocumentInterface* d) {
             ASSERT_TRUE(d->InsertLayerWithImage("Extra", LayerImage(8, 8, 0xFF00FF00u), QPoint(), 0, 1.0, 2));
             // The mask has the size of the canvas that Make uses by default, 400 x 400.
             ASSERT_TRUE(d->CreateLayerMask(1, LayerImage(400, 400, 0xFFFFFFFFu), true));
         }, 0,
         [](LayersListTest& t) {
             EXPECT_EQ(t.list->RowAction("Create mask")->text(), QStringLiteral("Remove mask"));
             EXPECT_FALSE(t.MenuEnabled("Create layer mask/Reveal all"));
             EXPECT_TRUE(t.MenuEnabled("Remove layer mask"));
             EXPECT_EQ(t.list->RowAction("Enable mask")->text(), QStringLiteral("Disable mask"));
             EXPECT_TRUE(t.RowEnabled("Show layer mask"));
             ASSERT_TRUE(t.document->SetMaskEnabled(1, false));
             t.Settle();
             // The label is read after the row has been deselected and selected again, so that the
             // state check runs on the changed mask.
             t.list->selectionModel()->clearSelection();
             t.Select({0});
             EXPECT_EQ(t.list->RowAction("Enable mask")->text(), QStringLiteral("Enable mask"));
         }},
        {"hidden lower layer", [](KTDocumentInterface* d) {
             ASSERT_TRUE(d->InsertLayerWithImage("Extra", LayerImage(8, 8, 0xFF00FF00u), QPoint(), 0, 1.0, 2));
             ASSERT_TRUE(d->SetLayerVisible(2, false));
         }, 0,
         [](LayersListTest& t) {
             EXPECT_FALSE(t.MenuEnabled("Merge down"));
             // With nothing visible below to merge with, the entry changes its text and takes
             // Ctrl+E, yet stays disabled. In the case of a visible lower layer it reads "Merge
             // down" and has no shortcut.
             EXPECT_EQ(t.list->LayerMenuAction("Merge down")->text(), QStringLiteral("Merge layers"));
             EXPECT_EQ(t.list->LayerMenuAction("Merge down")->shortcut(), QKeySequence("Ctrl+E"));
         }},
        {"group with everything inside", [](KTDocumentInterface* d) {
             // The group takes index 1 and L1 moves into it at index 2. Deleting the group would
             // leave the document without a layer, hence the disabled entry; the last case adds a
             // layer outside and deleting is allowed again.
             ASSERT_TRUE(d->CreateGroupFromLayers("G", 0, Qt::red, 1.0, {1}, 1));
         }, 0,
         [](LayersListTest& t) {
             EXPECT_FALSE(t.RowEnabled("Delete layer"));
             EXPECT_TRUE(t.list->RowAction("Ungroup")->isVisible());
             EXPECT_TRUE(t.MenuEnabled("Ungroup"));
             EXPECT_FALSE(t.MenuEnabled("Merge down"));
         }},
        {"group with a layer outside", [](KTDocumentInterface* d) {
             ASSERT_TRUE(d->InsertLayerWithImage("Extra", LayerImage(8, 8, 0xFF00FF00u), QPoint(), 0, 1.0, 2));
             ASSERT_TRUE(d->CreateGroupFromLayers("G", 0, Qt::red, 1.0, {1}, 1));
         }, 0, [](LayersListTest& t) { EXPECT_TRUE(t.RowEnabled("Delete layer")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(1);
        c.build(document);
        Bind();
        Select({c.row});
        c.check(*this);
        // The list must go before the next Bind. Bind assigns the view first, which would destroy
        // the old view while the old list still shows it.
        list.reset();
        view.reset();
    }
}

TEST_F(LayersListTest, SeveralRowsRelabelAndGroupsStopMerging)
{
    Make(3);
    // The group takes index 3 and L3 moves to index 4 inside it.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {3}, 3));
    Bind();
    // Rows: L1, L2, G, L3.
    Select({0, 1});
    EXPECT_EQ(list->RowAction(QStringLiteral("Delete layer"))->text(), QStringLiteral("Delete Layers"));
    EXPECT_TRUE(RowEnabled("Merge Previous"));
    EXPECT_EQ(list->RowAction(QStringLiteral("Merge Previous"))->text(), QStringLiteral("Merge layers"));
    EXPECT_TRUE(RowEnabled("Delete layer"));
    // L2 and the group together: a group in the selection rules out merging, and ungrouping is
    // offered for a single row. Reversing needs just more than one row.
    Select({1, 2});
    EXPECT_FALSE(RowEnabled("Merge Previous"));
    EXPECT_FALSE(list->RowAction(QStringLiteral("Ungroup"))->isVisible());
    EXPECT_TRUE(MenuEnabled("Arrange/Reverse"));
    // Going back to one row must restore the singular label, not merely leave the last one
    // standing.
    Select({1});
    EXPECT_EQ(list->RowAction(QStringLiteral("Delete layer"))->text(), QStringLiteral("Delete layer"));
    EXPECT_FALSE(MenuEnabled("Arrange/Reverse"));
}

TEST_F(LayersListTest, LockingDisablesEveryManagedEntryAndUnlockingChecksAgain)
{
    Make(2);
    Bind();
    Select({0});
    // Checked before locking, since a disabled entry afterwards proves nothing if it was disabled
    // all along.
    ASSERT_TRUE(RowEnabled("Duplicate layer"));
    ASSERT_TRUE(document->Lock());
    Settle();
    EXPECT_FALSE(list->isEnabled());
    for (const char* entry : {"New layer", "Duplicate layer", "Delete layer", "Merge down", "Flatten image",
                              "Merge visible", "Arrange/Bring forward"})
        EXPECT_FALSE(MenuEnabled(entry)) << entry;
    for (KTShortcut* shortcut : list->ExtraShortcuts())
        EXPECT_FALSE(shortcut->IsEnabled()) << shortcut->Key().toString().toStdString();
    ASSERT_TRUE(document->Unlock());
    Settle();
    EXPECT_TRUE(list->isEnabled());
    // No row is selected anew after unlocking: the entries are checked again against the selection
    // that was there before.
    EXPECT_TRUE(MenuEnabled("Duplicate layer"));
    EXPECT_TRUE(RowEnabled("Delete layer"));
}

TEST_F(LayersListTest, InvertMaskStaysDisabledAndLoadingAsksForARasterLayer)
{
    Make(3);
    Bind();
    for (const QList<int>& rows : {QList<int>{}, QList<int>{0}, QList<int>{0, 1}}) {
        Select(rows);
        EXPECT_FALSE(list->GetInvertMaskAction()->isEnabled());
    }
    // Two rows are still selected from the last round of the loop at this point.
    EXPECT_TRUE(list->ExtraShortcuts().first()->IsEnabled());
    QSignalSpy load(list.get(), &KTLayersListView::LoadImageToLayer);
    Select({1});
    list->RowAction(QStringLiteral("Load image to layer"))->trigger();
    ASSERT_EQ(load.size(), 1);
    // The signal carries the layer index, which counts from 1, so row 1 arrives as 2.
    EXPECT_EQ(load.at(0).at(0).toUInt(), 2u);
}

TEST_F(LayersListTest, TheEyeTogglesVisibilityWithoutSelectingOrRecording)
{
    Make(3);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {3}, 3));
    Bind();
    // Rows: L1, L2, G, L3.
    auto events = std::make_shared<EyeEvents>();
    VLStatisticsService::Install(events);
    Select({0});
    const int steps = view->GetHistory()->count();
    Click(1, Eye);
    EXPECT_FALSE(document->IsLayerVisible(2));
    // Row 0 was selected before row 1's eye was clicked, so an eye that also selected its row
    // would show here.
    EXPECT_EQ(Selected(), QList<int>({0}));
    EXPECT_EQ(view->GetHistory()->count(), steps);

    Click(3, Eye); // a member of a group
    EXPECT_FALSE(document->IsLayerVisible(4));
    Click(2, Eye); // the group
    EXPECT_FALSE(document->IsLayerVisible(3));

    // A double click on a plain layer's eye toggles twice.
    // The window system's order: press, release, double click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // The last argument is the buttons held after the event, which is none on a release.
        VLGuiTest::Mouse(list->viewport(), type, At(0, Eye), Qt::LeftButton,
                         type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
    }
    Settle();
    // Two toggles end where they began, so this line alone would also pass if nothing had
    // happened. The event count below settles it: three single clicks and two from the double
    // click make five. The group reports "Raster" as well.
    EXPECT_TRUE(document->IsLayerVisible(1));
    EXPECT_EQ(events->WaitFor(5), QStringList({"Raster", "Raster", "Raster", "Raster", "Raster"}));
    // The service is installed for the whole process, so it is taken out again before other tests
    // run.
    VLStatisticsService::Install(nullptr);
}

// The eye, the link between a layer and its mask and a group's arrow change
// what the file keeps without an undo step: each leaves the document changed
// until it is saved, also when an undo and a redo of an earlier step bring
// the history's count back to the saved point. Rows selected by a press and
// a scroll of the list change nothing the file keeps.
TEST_F(LayersListTest, TheEyeTheMaskLinkAndTheGroupArrowLeaveTheDocumentUnsaved)
{
    // Canvas, layers and mask are all 40 x 40 here.
    Make(3, QSize(40, 40));
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::red, 1.0, {3}, 3));
    ASSERT_TRUE(document->CreateLayerMask(2, LayerImage(40, 40, 0xFFFFFFFFu), false));
    Bind();
    // Rows: L1, L2 with its mask, G, L3 inside G.
    ASSERT_EQ(list->model()->rowCount(), 4);
    KestUndoStack* history = view->GetHistory();
    // The value function reads the one property that a click on the part should flip, so the same
    // steps can be run for all five cases.
    struct Case
    {
        const char* what;
        int row;
        Part part;
        std::function<bool()> value;
    };
    const Case cases[] = {
        {"hide a layer", 0, Eye, [this] { return document->IsLayerVisible(1); }},
        {"hide a group", 2, Eye, [this] { return document->IsLayerVisible(3); }},
        {"hide a member of a group", 3, Eye, [this] { return document->IsLayerVisible(4); }},
        {"unlink the mask", 1, Link, [this] { return document->IsMaskLinked(2); }},
        {"collapse the group", 2, Arrow, [this] { return document->IsGroupCollapsed(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier step, then a save.
        list->GetDelegate()->SetLayerName(1, document, QStringLiteral("L1 ") + QLatin1String(c.what));
        document->SetDocumentSaved();
        const bool before = c.value();
        Click(c.row, c.part);
        // If the click had missed its part, the checks below would say nothing about it, so the
        // test stops.
        ASSERT_NE(c.value(), before);
        EXPECT_TRUE(document->IsDocumentChanged());
        EXPECT_TRUE(document->HasDirectChange());
        document->SetDocumentSaved();
        EXPECT_FALSE(document->IsDocumentChanged());

        // The second click restores the value, but the document counts as changed all the same:
        // the click itself is recorded as a direct change, without comparing values.
        Click(c.row, c.part); // and back
        ASSERT_EQ(c.value(), before);
        history->undo();
        EXPECT_TRUE(document->IsDocumentChanged()) << "after the earlier step's undo";
        history->redo();
        // The undo and redo have brought the count back to the saved point, 0. A check based on
        // the count alone would call the document saved here and lose the click.
        EXPECT_EQ(document->GetDocumentState(), 0);
        EXPECT_TRUE(document->IsDocumentChanged()) << "the count at the saved point, the change still unsaved";
        // Leaves a saved document for the next case and, after the last one, for the selection
        // checks below the loop.
        document->SetDocumentSaved();
    }

    Click(0, Name);
    Click(1, Thumbnail);
    // Row 3 is inside the group, so it can be clicked because the last case opened the group again
    // with its second click.
    Click(3, Name, Qt::ControlModifier);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    Settle();
    EXPECT_FALSE(document->IsDocumentChanged());
}

TEST_F(LayersListTest, PressesSelectExtendToggleAndClear)
{
    Make(4);
    Bind();
    Click(1, Name);
    EXPECT_EQ(Selected(), QList<int>({1}));
    // Shift extends from the row pressed before: from 1 to 3, with row 2 in between.
    Click(3, Name, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), QList<int>({1, 2, 3}));
    Click(2, Name, Qt::ControlModifier);
    EXPECT_EQ(Selected(), QList<int>({1, 3}));
    Click(3, Name, Qt::NoModifier, Qt::RightButton); // a selected row keeps the selection
    EXPECT_EQ(Selected(), QList<int>({1, 3}));
    // A right click on a row outside the selection selects that row alone, so the menu applies to
    // what was clicked.
    Click(0, Name, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(Selected(), QList<int>({0}));

    QSignalSpy transparency(list.get(), &KTLayersListView::MakeSelectionFromLayerTransparency);
    // On a thumbnail, Ctrl does not toggle the row as it does on the name. It asks for a selection
    // from the layer's transparency, and the selected rows stay as they are.
    Click(2, Thumbnail, Qt::ControlModifier);
    ASSERT_EQ(transparency.size(), 1);
    EXPECT_EQ(transparency.at(0).at(0).toUInt(), 3u);
    EXPECT_EQ(Selected(), QList<int>({0}));

    list->resize(320, 600);
    Settle();
    // The row number has no effect for Empty.
    Click(0, Empty);
    EXPECT_TRUE(Selected().isEmpty());
}

TEST_F(LayersListTest, AltOverAThumbnailAnnouncesAClipWhereOneCanBeMade)
{
    Make(3);
    Bind();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(list.get(), &enter);
    // Presses the key, moves over the thumbnail and reads the cursor while the key is still down.
    // The release afterwards keeps one call from affecting the next. The modifiers are passed
    // separately, so a call without Alt among them shows the plain arrow.
    auto hover = [&](int row, Qt::KeyboardModifiers modifiers) {
        QKeyEvent keys(QEvent::KeyPress, Qt::Key_Alt, modifiers);
        VLGuiTest::Spontaneous(list.get(), &keys);
        VLGuiTest::Move(list->viewport(), At(row, Thumbnail), Qt::NoButton);
        const QCursor cursor = list->cursor();
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        VLGuiTest::Spontaneous(list.get(), &up);
        return cursor;
    };
    ASSERT_FALSE(list->ClipCursor().pixmap().isNull());
    // Copies of a pixmap share their cache key, so equal keys mean the very same picture and not
    // just one of the same size.
    EXPECT_EQ(hover(0, Qt::AltModifier).pixmap().cacheKey(), list->ClipCursor().pixmap().cacheKey());
    // A clip needs a layer underneath, which the bottom layer lacks.
    EXPECT_EQ(hover(2, Qt::AltModifier).shape(), Qt::ArrowCursor); // the bottom layer
    EXPECT_EQ(hover(0, Qt::NoModifier).shape(), Qt::ArrowCursor);
    ASSERT_TRUE(document->CreateClippingMasks({1}));
    Settle();
    // The same hover over a layer that is already clipped offers to release it instead.
    EXPECT_EQ(hover(0, Qt::AltModifier).pixmap().cacheKey(), list->ReleaseCursor().pixmap().cacheKey());
    EXPECT_EQ(list->ClipCursor().pixmap().size(), QSize(30, 30));
}

TEST_F(LayersListTest, AltNavigationWrapsAndStartsAtTheEnds)
{
    Make(3);
    Bind();
    // Emits the shortcut's signal directly instead of sending keys, so the result does not depend
    // on keyboard focus. A key that no shortcut has does nothing, and the next check fails.
    auto run = [&](const char* key) {
        for (KTShortcut* shortcut : list->ExtraShortcuts()) {
            if (shortcut->Key() == QKeySequence(QLatin1String(key)))
                emit shortcut->Activated();
        }
        Settle();
    };
    Select({});
    // With nothing selected, going up starts at the bottom row, 2, and going down at the top row,
    // 0.
    run("Alt+]");
    EXPECT_EQ(Selected(), QList<int>({2}));
    Select({});
    run("Alt+[");
    EXPECT_EQ(Selected(), QList<int>({0}));
    // From the top row, up wraps round to the bottom, and the next step down wraps back to the
    // top.
    run("Alt+]");
    EXPECT_EQ(Selected(), QList<int>({2}));
    run("Alt+[");
    EXPECT_EQ(Selected(), QList<int>({0}));
    // The last two keys go straight to an end: Alt+. to the top and Alt+, to the bottom.
    run("Alt+.");
    EXPECT_EQ(Selected(), QList<int>({0}));
    run("Alt+,");
    EXPECT_EQ(Selected(), QList<int>({2}));
}

TEST_F(LayersListTest, ThumbnailSizesKeepTheRatioAndCanvasChangesKeepTheSize)
{
    Make(2, QSize(600, 400));
    Bind();
    // The ratio is width over height: 600 / 400.
    EXPECT_DOUBLE_EQ(list->GetDelegate()->GetRatio(), 1.5);
    EXPECT_EQ(list->GetDelegate()->GetType(), KTLayerDelegate::MediumThumbnails);
    // Found by its position, so this index must follow if entries are added to the menu before it.
    list->GetEmptyAreaMenu()->actions().at(3)->trigger(); // "Large thumbnails"
    Settle();
    EXPECT_EQ(list->GetDelegate()->GetType(), KTLayerDelegate::LargeThumbnails);
    EXPECT_DOUBLE_EQ(list->GetDelegate()->GetRatio(), 1.5);
    // A change of size must keep the undo stack, or renaming would go straight into the document
    // without a step.
    EXPECT_EQ(list->GetDelegate()->GetHistoryStack(), view->GetHistory());
    // A height of zero cannot be divided by, so the ratio falls back to 1.
    list->OnSetCanvasSize(QSize(1200, 0));
    EXPECT_DOUBLE_EQ(list->GetDelegate()->GetRatio(), 1.0);
    list->OnSetCanvasSize(QSize(200, 400));
    EXPECT_EQ(list->GetDelegate()->GetType(), KTLayerDelegate::LargeThumbnails);
    EXPECT_DOUBLE_EQ(list->GetDelegate()->GetRatio(), 0.5);
    // At 200 / 400 = 0.5 the large thumbnail keeps its full height of 43 and the row has 13 more,
    // as on a square canvas.
    EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), 56);
}

} // namespace
