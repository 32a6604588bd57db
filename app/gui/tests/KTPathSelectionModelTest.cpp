// The path selection of a document view: a new current path starts with no
// selected sub-paths, and the sub-path list keeps what the tools set.

#include "KTPathSelectionModel.h"

#include <KTPathsListModel.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(PathSelectionModelTest, ANewCurrentPathHasNoSelectedSubpaths)
{
    KTPathsListModel paths;
    paths.PushBackPath(KTPath(), QStringLiteral("one"));
    paths.PushBackPath(KTPath(), QStringLiteral("two"));
    KTPathSelectionModel selection(&paths);
    EXPECT_EQ(selection.parent(), nullptr);
    QSignalSpy changes(&selection, &KTPathSelectionModel::SubpathSelectionChange);

    EXPECT_TRUE(selection.SelectSubpaths({2, 0, 2}));
    EXPECT_EQ(selection.CurrentSubpaths(), QList<int>({2, 0, 2}));
    EXPECT_TRUE(selection.RemoveSubPath(2));
    EXPECT_EQ(selection.CurrentSubpaths(), QList<int>({0, 2})) << "the first occurrence only";
    EXPECT_FALSE(selection.RemoveSubPath(5));
    EXPECT_EQ(changes.count(), 1) << "removal announces nothing";

    selection.setCurrentIndex(paths.index(1, 0), QItemSelectionModel::SelectCurrent);
    EXPECT_TRUE(selection.CurrentSubpaths().isEmpty());
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.last().at(0).value<QList<int>>().isEmpty());

    selection.SetPointsMode(true);
    EXPECT_TRUE(selection.GetPointsMode());
}

} // namespace
