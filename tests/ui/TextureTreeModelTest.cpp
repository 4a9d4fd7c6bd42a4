// The rows behind the window's tree: two levels whose indexes find their way back to their
// parents, rows added after those there are, texts asked for only as rows are shown, and the
// two marks of a texture's row, each with its tooltip line, on texture rows only.

#include <gtest/gtest.h>

#include <QBrush>
#include <QFont>

#include <utility>
#include <vector>

#include "ui/TextureTreeModel.h"

namespace {

TEST(TextureTreeModel, TwoLevelsWhoseIndexesLeadBackToTheirRows) {
    TTextureTreeModel model;
    model.AddNodes({{"a.bl4.0", 0, {"brick.tga", "wall.tga"}}, {"a.bl4.1", 1, {}}});
    model.AddNodes({{"a.bl4.2", 2, {"road.bmp"}}});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 1);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.rowCount(first), 2);
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 0);
    const QModelIndex road = model.index(0, 0, model.index(2, 0));
    EXPECT_EQ(road.data().toString(), "road.bmp");
    // A rectangle's row carries its texture's data value and leads back to the texture's row.
    EXPECT_EQ(road.data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(road.parent(), model.index(2, 0));
    EXPECT_EQ(model.rowCount(road), 0);
    EXPECT_TRUE(model.flags(road).testFlag(Qt::ItemNeverHasChildren));
    EXPECT_FALSE(model.flags(road).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(first.parent().isValid());
    // Out of range: no index.
    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_FALSE(model.index(2, 0, first).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(TextureTreeModel, SourcedRowsAskForTheirTextsOnlyWhenShown) {
    TTextureTreeModel model;
    model.AddNodes({{"own", 7, {"own.tga"}}});
    std::vector<std::pair<int, int>> asked;
    model.AddNodes({2, 0}, [&asked](int data, int rect) {
        asked.emplace_back(data, rect);
        return QStringLiteral("%1/%2").arg(data).arg(rect);
    });
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 2);
    EXPECT_EQ(model.rowCount(model.index(2, 0)), 0);
    // The data value is the row's place in its batch; the rows with their own texts keep them.
    const QModelIndex rect = model.index(1, 0, model.index(1, 0));
    EXPECT_EQ(rect.data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(rect.data().toString(), "0/1");
    EXPECT_EQ(model.index(2, 0).data().toString(), "1/-1");
    EXPECT_EQ(model.index(0, 0, model.index(0, 0)).data().toString(), "own.tga");
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 1}, {1, -1}}));
}

TEST(TextureTreeModel, EachMarkShowsAndSaysItselfAndBothSayBoth) {
    TTextureTreeModel model;
    model.AddNodes({{"a.bl4.0", 0, {"brick.tga"}}, {"a.bl4.1", 1, {}}});
    const QModelIndex node = model.index(0, 0);
    const QModelIndex rect = model.index(0, 0, node);
    int signalled = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         EXPECT_EQ(from, node);
                         EXPECT_EQ(to, node);
                         ++signalled;
                     });
    const auto bold = [](const QModelIndex& i) {
        return i.data(Qt::FontRole).value<QFont>().bold();
    };
    const auto tip = [](const QModelIndex& i) { return i.data(Qt::ToolTipRole).toString(); };
    const auto coloured = [](const QModelIndex& i) {
        return i.data(Qt::BackgroundRole).value<QBrush>().style() != Qt::NoBrush;
    };

    model.MarkChanged(0, true);
    EXPECT_TRUE(bold(node));
    EXPECT_FALSE(coloured(node));
    EXPECT_EQ(tip(node), "Changed since the file was saved");
    model.MarkChangedAgainstStock(0, true);
    EXPECT_TRUE(coloured(node));
    EXPECT_EQ(tip(node), "Changed since the file was saved\nChanged against stock");
    model.MarkChanged(0, false);
    EXPECT_FALSE(bold(node));
    EXPECT_EQ(tip(node), "Changed against stock");
    // The rectangle's row and the other texture's row carry no mark.
    for (const QModelIndex& unmarked : {rect, model.index(1, 0)}) {
        EXPECT_FALSE(bold(unmarked));
        EXPECT_FALSE(coloured(unmarked));
        EXPECT_TRUE(tip(unmarked).isEmpty());
    }
    // A mark set again, or on a row there is not, changes nothing.
    model.MarkChangedAgainstStock(0, true);
    model.MarkChanged(5, true);
    model.MarkChangedAgainstStock(-1, true);
    EXPECT_EQ(signalled, 3);
}

} // namespace
