// The batch input in its two forms: the gallery's rows and columns, the
// selection and current item shared with the list, folders opened by the
// gallery's arrow and by being added, drags refused while no input is
// shown.

#include "KTBatchInputDelegate.h"
#include "VLBatchInputTableDelegate.h"
#include "VLBatchInputView.h"

#include "../../core/conveyor/tests/BatchTreeFixtures.h"

#include "KTBatchInputModel.h"
#include "KTBatchManager.h"
#include "VLBatchInputTableModel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using BatchTest::File;
using BatchTest::Folder;

// Takes every drop whose data carries file addresses, and counts drops.
class AcceptingDrops : public KTBatchManager::KTInputDnDHandler
{
public:
    int drops = 0;

protected:
    bool DoIsAccept(const QMimeData& data) const override { return data.hasUrls(); }
    void DoDropData(KTBatchInputModel*, const QMimeData&) override { ++drops; }
};

class BatchInputViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        KTBatchManager::InitInstance(m_work.path() + "/settings");
        KTBatchManager::Instance()->RegisterDragAndDropHandler(&m_drops);
        m_view.SetTableDelegate(&m_delegate);
        m_view.resize(320, 400);
    }
    void TearDown() override
    {
        KTBatchManager::Instance()->UnregisterDragAndDropHandler();
        KTBatchManager::ReleaseInstance();
    }

    // A folder "F" of the given number of files, then a loose file "z.jpg".
    void Fill(int files)
    {
        auto* folder = Folder("F", {});
        for (int i = 0; i < files; ++i) {
            AddChild(folder, File(QStringLiteral("f%1.jpg").arg(i)));
            folder->data.filesCount += 1;
        }
        m_input.InsertBranch(folder, QModelIndex());
        m_input.InsertBranch(File("z.jpg"), QModelIndex());
        emit m_input.ModelUpdated();
    }
    QModelIndex Folder0() const { return m_input.index(0, 0); }
    QModelIndex FileOf(int row) const { return m_input.index(row, 0, Folder0()); }
    QVector<int> Columns() const
    {
        QVector<int> widths;
        for (int column = 0; column < 3; ++column)
            widths << m_view.Table()->columnWidth(column);
        return widths;
    }
    void Click(QAbstractItemView* view, const QPoint& point)
    {
        QMouseEvent press(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
    }

    QTemporaryDir m_work;
    AcceptingDrops m_drops;
    KTBatchInputModel m_input;
    VLBatchInputView m_view;
    VLBatchInputTableDelegate m_delegate { nullptr };
};

TEST_F(BatchInputViewTest, StartsAsAnEmptyGallery)
{
    EXPECT_EQ(m_view.GetViewMode(), VLBatchInputView::GalleryMode);
    EXPECT_EQ(m_view.CurrentView(), m_view.Table());
    EXPECT_EQ(m_view.TableModel(), nullptr);
    EXPECT_EQ(m_view.Table()->itemDelegate(), &m_delegate);
    EXPECT_TRUE(m_view.Table()->horizontalHeader()->isHidden());
    EXPECT_TRUE(m_view.Table()->verticalHeader()->isHidden());
    EXPECT_EQ(m_view.Table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(m_view.Tree()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(m_view.Table()->selectionBehavior(), QAbstractItemView::SelectItems);
}

// Before an input is shown neither form takes a drag or a drop; then both
// hand the drop to the handler, and leave the drop as it came.
TEST_F(BatchInputViewTest, DragsAreRefusedUntilAnInputIsShown)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(m_work.path() + "/a.jpg")});
    QMimeData text;
    text.setText(QStringLiteral("a.jpg"));
    const auto offer = [](QAbstractItemView* view, QMimeData* data) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(false);
        QApplication::sendEvent(view->viewport(), &move);
        EXPECT_EQ(enter.isAccepted(), move.isAccepted());
        QDropEvent drop(QPointF(12, 12), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(view->viewport(), &drop);
        EXPECT_FALSE(drop.isAccepted()) << "the source is never told the data moved";
        return enter.isAccepted();
    };
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_view.Tree()),
                                    static_cast<QAbstractItemView*>(m_view.Table())}) {
        EXPECT_FALSE(offer(view, &files));
    }
    EXPECT_EQ(m_drops.drops, 0);

    m_view.SetInputModel(&m_input);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_view.Tree()),
                                    static_cast<QAbstractItemView*>(m_view.Table())}) {
        EXPECT_TRUE(offer(view, &files));
        EXPECT_FALSE(offer(view, &text)) << "what the handler refuses";
    }
    EXPECT_EQ(m_drops.drops, 2);
}

// A folder added opens in both forms; its section spans the three columns,
// its files follow three to a row.
TEST_F(BatchInputViewTest, AFolderAddedOpensInBothForms)
{
    m_view.SetInputModel(&m_input);
    Fill(4);
    VLBatchInputTableModel* table = m_view.TableModel();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(m_view.Tree()->isExpanded(Folder0()));
    EXPECT_TRUE(table->isFolderExpanded(Folder0()));
    ASSERT_EQ(table->rowCount(), 4) << "section, two rows of the folder's files, the loose file";
    EXPECT_EQ(m_view.Table()->columnSpan(0, 0), 3);
    EXPECT_EQ(m_view.Table()->columnSpan(1, 0), 1);
    EXPECT_EQ(m_view.Table()->rowHeight(0), 25);
    EXPECT_EQ(m_view.Table()->rowHeight(1), 125);
    EXPECT_EQ(m_view.Table()->rowHeight(2), 125);
}

// An input read before it is shown (a batch file opened) is in the gallery
// at once, its folders closed.
TEST_F(BatchInputViewTest, AnInputFilledBeforeItIsShownIsInTheGallery)
{
    Fill(4);
    m_view.SetInputModel(&m_input);
    VLBatchInputTableModel* table = m_view.TableModel();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->mapToSource(table->index(1, 0)), m_input.index(1, 0));
    EXPECT_FALSE(table->isFolderExpanded(Folder0()));
    EXPECT_EQ(m_view.Table()->columnSpan(0, 0), 3);
    EXPECT_EQ(m_view.Table()->rowHeight(1), 125);
}

// The columns fill the width while every row fits and make room for the
// scroll bar when not; a resize that changes nothing leaves them alone.
TEST_F(BatchInputViewTest, ColumnsFollowWhetherTheRowsFit)
{
    m_view.SetInputModel(&m_input);
    Fill(7); // 25 + 3 x 125 for the folder, 125 for the loose file: 525
    m_view.show();
    const QVector<int> wide {105, 105, 106};
    const QVector<int> narrow {103, 103, 103};
    EXPECT_EQ(Columns(), narrow);
    m_view.resize(320, 600);
    QApplication::processEvents();
    EXPECT_EQ(Columns(), wide);
    m_view.Table()->setColumnWidth(0, 50);
    m_view.resize(320, 580);
    QApplication::processEvents();
    EXPECT_EQ(m_view.Table()->columnWidth(0), 50) << "still fitting: no rebuild";
    m_view.resize(320, 500);
    QApplication::processEvents();
    EXPECT_EQ(Columns(), narrow);

    // Closing the folder leaves two rows of 25 and 125: they fit.
    m_view.TableModel()->toggleFolder(Folder0());
    EXPECT_EQ(Columns(), wide);
}

// The two forms share one selection and one current item, and each change
// is announced once, by the form acted in.
TEST_F(BatchInputViewTest, TheFormsShareTheSelectionAndTheCurrentItem)
{
    m_view.SetInputModel(&m_input);
    Fill(4);
    VLBatchInputTableModel* table = m_view.TableModel();
    QItemSelectionModel* tree = m_view.TreeSelectionModel();
    QItemSelectionModel* gallery = m_view.TableSelectionModel();
    QSignalSpy treeChanges(tree, &QItemSelectionModel::selectionChanged);
    QSignalSpy galleryChanges(gallery, &QItemSelectionModel::selectionChanged);

    tree->setCurrentIndex(FileOf(1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(gallery->currentIndex(), table->index(1, 1));
    EXPECT_EQ(gallery->selectedIndexes(), QModelIndexList {table->index(1, 1)});
    EXPECT_EQ(treeChanges.count(), 1);
    EXPECT_EQ(galleryChanges.count(), 0);

    gallery->select(table->index(0, 0), QItemSelectionModel::Select);
    gallery->setCurrentIndex(table->index(2, 0), QItemSelectionModel::Select);
    EXPECT_EQ(tree->currentIndex(), FileOf(3));
    QModelIndexList rows = tree->selectedRows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QModelIndexList {Folder0(), FileOf(1), FileOf(3)}));
    EXPECT_EQ(treeChanges.count(), 1);
    EXPECT_EQ(galleryChanges.count(), 2);

    // Files of a folder closed in the gallery have no cell there; the next
    // selection made in the gallery replaces the whole list's.
    table->toggleFolder(Folder0());
    tree->select(FileOf(0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(gallery->selectedIndexes().isEmpty());
    gallery->select(table->index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(tree->selectedRows(), QModelIndexList {m_input.index(1, 0)});
}

// Opening and closing a folder in the gallery keeps the list's current
// item, and shows it selected in the gallery while it has a cell; so does
// going to the list and back.
TEST_F(BatchInputViewTest, TogglesKeepTheListsCurrentItem)
{
    m_view.SetInputModel(&m_input);
    Fill(5);
    m_view.show();
    VLBatchInputTableModel* table = m_view.TableModel();
    QItemSelectionModel* tree = m_view.TreeSelectionModel();
    QItemSelectionModel* gallery = m_view.TableSelectionModel();
    tree->setCurrentIndex(FileOf(4), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    table->toggleFolder(Folder0());
    EXPECT_EQ(tree->currentIndex(), FileOf(4));
    EXPECT_TRUE(gallery->selectedIndexes().isEmpty()) << "its folder is closed";
    table->toggleFolder(Folder0());
    EXPECT_EQ(tree->currentIndex(), FileOf(4));
    EXPECT_EQ(gallery->currentIndex(), table->index(2, 1));
    EXPECT_EQ(gallery->selectedIndexes(), QModelIndexList {table->index(2, 1)});

    m_view.Table()->setColumnWidth(0, 50);
    m_view.SetViewMode(VLBatchInputView::GalleryMode);
    EXPECT_EQ(m_view.Table()->columnWidth(0), 50) << "the gallery shown already: no rebuild";
    m_view.SetViewMode(VLBatchInputView::ListMode);
    EXPECT_EQ(m_view.CurrentView(), m_view.Tree());
    EXPECT_FALSE(m_view.Table()->hasMouseTracking());
    m_view.SetViewMode(VLBatchInputView::GalleryMode);
    EXPECT_TRUE(m_view.Table()->viewport()->hasMouseTracking());
    EXPECT_NE(m_view.Table()->columnWidth(0), 50);
    EXPECT_EQ(tree->currentIndex(), FileOf(4));
    EXPECT_EQ(gallery->currentIndex(), table->index(2, 1));
}

// A press in the leftmost 20 pixels of a folder's section opens or closes
// it; elsewhere on the row it selects the folder.
TEST_F(BatchInputViewTest, TheArrowAreaTogglesAFolder)
{
    m_view.SetInputModel(&m_input);
    Fill(2);
    m_view.show();
    VLBatchInputTableModel* table = m_view.TableModel();
    const QRect section = m_view.Table()->visualRect(table->index(0, 0));
    ASSERT_TRUE(table->isFolderExpanded(Folder0()));

    Click(m_view.Table(), QPoint(section.left() + 19, section.center().y()));
    EXPECT_FALSE(table->isFolderExpanded(Folder0()));
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_TRUE(m_view.TreeSelectionModel()->selectedRows().isEmpty());
    Click(m_view.Table(), QPoint(section.left() + 5, section.center().y()));
    EXPECT_TRUE(table->isFolderExpanded(Folder0()));

    Click(m_view.Table(), QPoint(section.left() + 20, section.center().y()));
    EXPECT_TRUE(table->isFolderExpanded(Folder0()));
    EXPECT_EQ(m_view.TreeSelectionModel()->selectedRows(), QModelIndexList {Folder0()});
}

// The mouse over the arrow lights it; moving off it, onto a file cell or
// out of the gallery puts it out.
TEST_F(BatchInputViewTest, TheArrowUnderTheMouseIsLitUntilTheMouseLeaves)
{
    m_view.SetInputModel(&m_input);
    Fill(2);
    m_view.show();
    const QModelIndex section = m_view.TableModel()->index(0, 0);
    const QRect band = m_view.Table()->visualRect(section);
    const auto move = [&](const QPoint& point) {
        QMouseEvent event(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.Table()->viewport(), &event);
    };
    move(QPoint(band.left() + 10, band.center().y()));
    EXPECT_EQ(m_delegate.HoveredToggle(), section);
    move(QPoint(band.left() + 60, band.center().y()));
    EXPECT_FALSE(m_delegate.HoveredToggle().isValid());
    move(QPoint(band.left() + 10, band.center().y()));
    move(m_view.Table()->visualRect(m_view.TableModel()->index(1, 1)).center());
    EXPECT_FALSE(m_delegate.HoveredToggle().isValid());
    move(QPoint(band.left() + 10, band.center().y()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_view.Table()->viewport(), &leave);
    EXPECT_FALSE(m_delegate.HoveredToggle().isValid());
}

// A file cell's frame: 1 pixel in the frame colour, 2 in the selection
// colour when selected or under the mouse, 15 pixels lower when the input
// holds a folder.
TEST_F(BatchInputViewTest, AFileCellsFrameShowsSelectionAndMakesRoomForFolders)
{
    m_view.SetInputModel(&m_input);
    const auto paint = [&](const QModelIndex& cell, QStyle::State state) {
        QImage canvas(105, 125, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 105, 125);
        option.state = QStyle::State_Enabled | state;
        option.palette.setColor(QPalette::Highlight, Qt::red);
        option.palette.setColor(QPalette::Base, Qt::white);
        option.palette.setColor(QPalette::Text, Qt::black);
        option.font = QApplication::font();
        QPainter painter(&canvas);
        m_delegate.paint(&painter, option, cell);
        return canvas;
    };
    const auto isRed = [](const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::red); };
    const QColor frame = BatchInputPainting::ColorsFor(QPalette()).frameSelected;
    ASSERT_TRUE(frame.isValid());

    m_input.InsertBranch(File("a.jpg"), QModelIndex());
    emit m_input.ModelUpdated();
    const QModelIndex loose = m_view.TableModel()->index(0, 0);
    const QImage plain = paint(loose, QStyle::State_None);
    const QImage selected = paint(loose, QStyle::State_Selected);
    const QImage hovered = paint(loose, QStyle::State_MouseOver);
    // The frame's left edge: x 5 alone, or 4 and 5.
    EXPECT_NE(plain.pixelColor(5, 40), QColor(Qt::white));
    EXPECT_NE(plain.pixelColor(5, 40), frame);
    EXPECT_EQ(plain.pixelColor(4, 40), QColor(Qt::white));
    EXPECT_EQ(selected.pixelColor(5, 40), frame);
    EXPECT_EQ(selected.pixelColor(4, 40), frame);
    EXPECT_EQ(hovered.pixelColor(4, 40), frame);
    EXPECT_EQ(selected.pixelColor(52, 0), frame);
    EXPECT_FALSE(isRed(selected, 52, 50)) << "no selection fill inside the frame";

    m_input.InsertBranch(Folder("F", {File("b.jpg")}), QModelIndex());
    emit m_input.ModelUpdated();
    const QImage lower = paint(m_view.TableModel()->index(1, 0), QStyle::State_Selected);
    EXPECT_EQ(lower.pixelColor(52, 0), QColor(Qt::white));
    EXPECT_EQ(lower.pixelColor(52, 15), frame);
}

} // namespace
