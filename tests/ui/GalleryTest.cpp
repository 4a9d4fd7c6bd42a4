// The gallery of a game folder: every texture of every file, its filters, the changed marks
// against stock (a backup beside the file, or a stock folder), the way into the file view and
// the compare view, and a cancelled index leaving the window as it was.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "textures/PodFile.h"
#include "ui/CompareView.h"
#include "ui/FolderIndexer.h"
#include "ui/GalleryDelegate.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryView.h"
#include "ui/LocalPath.h"
#include "ui/ThumbnailLoader.h"
#include "ui/Workspace.h"
#include "workspace/FileComparison.h"

namespace {

// The direct-colour circuit with `changed` pixels of its second texture altered: the modder's
// copy of the file.
std::vector<uint8_t> EditedCircuit(int changed) {
    const winfix::TextureFile stock = winfix::DirectCircuit();
    std::vector<uint8_t> content = stock.file.content;
    for (int i = 0; i < changed; ++i) {
        content[static_cast<size_t>(stock.pixData[1] + i * 2 * 37)] ^= 0x1F;
    }
    return fixtures::EncodePbdf(content, winfix::CircuitKey, winfix::CircuitBlock).bytes;
}

constexpr int EditedPixels = 7;

} // namespace

class GalleryTest : public MainFormTest {
protected:
    TWorkspace& Workspace() const { return *form->Workspace; }
    TGalleryView& Gallery() const { return *form->Workspace->Gallery; }

    // A game folder: a direct-colour and a paletted circuit, and in a subfolder the modder's
    // edited copy of the direct one with its backup. Six textures.
    QString MakeGame() {
        QDir(dir.path()).mkpath(QStringLiteral("game/cars"));
        Write(QStringLiteral("game/demo.bl4"), winfix::DirectCircuit().file.bytes);
        Write(QStringLiteral("game/sky.bl3"), winfix::PalettedCircuit().file.bytes);
        Write(QStringLiteral("game/cars/edited.bl4.bak"), winfix::DirectCircuit().file.bytes);
        Write(QStringLiteral("game/cars/edited.bl4"), EditedCircuit(EditedPixels));
        return Path(QStringLiteral("game"));
    }

    template <typename Predicate> static bool WaitFor(Predicate done, int milliseconds = 30000) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < milliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    }

    // Open Folder, answered with folder, and its index and comparison run to their end.
    void OpenFolder(const QString& folder) {
        Workspace().OnAskFolder = [folder](const QString&) { return std::optional(folder); };
        Workspace().OpenFolderAction->trigger();
        ASSERT_TRUE(WaitFor([this] { return !Workspace().Indexer->IsRunning(); }));
    }

    // The rows the gallery shows, as "file #texture".
    QStringList Shown() const {
        QStringList rows;
        const TGalleryFilter& filter = *Gallery().Filter;
        for (int i = 0; i < filter.rowCount(); ++i) {
            const QModelIndex row = filter.index(i, 0);
            rows << row.data(TGalleryModel::RelativePathRole).toString() + QStringLiteral(" #") +
                        QString::number(row.data(TGalleryModel::TextureRole).toInt());
        }
        return rows;
    }

    int RowOf(const QString& relativePath, int texture) const {
        const TGalleryModel& model = *Gallery().Model;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex row = model.index(i);
            if (row.data(TGalleryModel::RelativePathRole).toString() == relativePath &&
                row.data(TGalleryModel::TextureRole).toInt() == texture) {
                return i;
            }
        }
        return -1;
    }

    void DoubleClick(const QModelIndex& proxyRow) {
        QListView& list = *Gallery().List;
        list.scrollTo(proxyRow);
        const QPointF at = QRectF(list.visualRect(proxyRow)).center();
        const QPointF global = list.viewport()->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list.viewport(), &event);
        }
    }
};

TEST_F(GalleryTest, ListsEveryTextureFiltersAndMarksTheEditedOne) {
    OpenFolder(MakeGame());
    EXPECT_TRUE(Gallery().isVisible());
    EXPECT_FALSE(form->MainPanel->isVisible());
    EXPECT_FALSE(form->InfoMemo->isVisible());
    // The gallery has the file view's whole area, the report's included.
    EXPECT_EQ(Gallery().geometry(), form->MainSplitter->contentsRect());
    EXPECT_EQ(Shown(), QStringList({"cars/edited.bl4 #0", "cars/edited.bl4 #1", "demo.bl4 #0",
                                    "demo.bl4 #1", "sky.bl3 #0", "sky.bl3 #1"}));

    struct FilterCase {
        QString text;
        int form; // the form box's entry
        int size; // the size box's entry
        bool changedOnly;
        QStringList shown;
    };
    const FilterCase cases[] = {
        {"SKY_DAY", 0, 0, false, {"sky.bl3 #0"}}, // a rectangle's name, in any case
        {"wall", 0, 0, false, {"cars/edited.bl4 #0", "demo.bl4 #0"}},
        {"demo", 0, 0, false, {"demo.bl4 #0", "demo.bl4 #1"}}, // a file's name
        {"", 1, 0, false, {"sky.bl3 #0", "sky.bl3 #1"}},       // paletted
        {"edited", 2, 0, false, {"cars/edited.bl4 #0", "cars/edited.bl4 #1"}},
        {"", 0, 2, false, {}}, // 128 x 128: none here
        {"", 0, 0, true, {"cars/edited.bl4 #1"}},
        {"sky", 0, 0, true, {}},
    };
    for (const FilterCase& c : cases) {
        Gallery().FilterEdit->setText(c.text);
        Gallery().FormBox->setCurrentIndex(c.form);
        Gallery().SizeBox->setCurrentIndex(c.size);
        Gallery().ChangedOnlyBox->setChecked(c.changedOnly);
        EXPECT_EQ(Shown(), c.shown) << c.text.toStdString() << " form " << c.form << " size "
                                    << c.size << " changed only " << c.changedOnly;
    }

    // The thumbnails come in as they are shown: the direct texture's top-left band is red.
    Gallery().ChangedOnlyBox->setChecked(false);
    Gallery().FilterEdit->clear();
    Gallery().FormBox->setCurrentIndex(0);
    Gallery().SizeBox->setCurrentIndex(0);
    QApplication::processEvents();
    Gallery().List->viewport()->repaint();
    ASSERT_TRUE(WaitFor([this] { return Gallery().Model->ThumbnailsSettled(); }));
    const QModelIndex demo = Gallery().Model->index(RowOf(QStringLiteral("demo.bl4"), 0));
    const QImage thumbnail = demo.data(Qt::DecorationRole).value<QPixmap>().toImage();
    ASSERT_EQ(thumbnail.width(), TThumbnailLoader::ThumbnailSize);
    const QColor corner(thumbnail.pixel(10, 10));
    EXPECT_GT(corner.red(), 240);
    EXPECT_EQ(corner.green() + corner.blue(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(GalleryTest, CaptionsKeepTheTexturesIndexAndTheirSizeAndFormWhole) {
    const auto* delegate = qobject_cast<TGalleryDelegate*>(Gallery().List->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QFont font = Gallery().List->font();
    const int room = Gallery().List->gridSize().width();
    const struct {
        QString text;
        bool first;
        QString shownEnd; // how the shown line ends
        bool shortened;
    } cases[] = {
        {"a_rather_long_name_for_a_circuit_file.bl4.12", true, ".bl4.12", true},
        {"demo.bl4.3", true, "demo.bl4.3", false},
        {"256x256 paletted", false, "256x256 paletted", false},
        {"128x128 direct", false, "128x128 direct", false},
    };
    for (const auto& c : cases) {
        const QString shown = delegate->Line(c.text, c.first, font).text();
        EXPECT_TRUE(shown.endsWith(c.shownEnd)) << shown.toStdString();
        EXPECT_EQ(shown != c.text, c.shortened) << shown.toStdString();
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown), room) << shown.toStdString();
    }
}

TEST_F(GalleryTest, DoubleClickOpensTheFileAtTheTextureMarkedAndTheViewsSwitchBack) {
    const QString game = MakeGame();
    OpenFolder(game);
    Gallery().FilterEdit->setText(QStringLiteral("edited"));
    DoubleClick(Gallery().Filter->index(1, 0));

    EXPECT_EQ(form->Document->Path(), QDir(game).filePath(QStringLiteral("cars/edited.bl4")));
    EXPECT_EQ(form->TexsTreeView->Selected(), Node(1));
    EXPECT_TRUE(form->MainPanel->isVisible());
    EXPECT_FALSE(Gallery().isVisible());
    // The changed texture is marked in the tree, and its menu's Compare is offered.
    EXPECT_NE(Node(1).data(Qt::BackgroundRole), Node(0).data(Qt::BackgroundRole));
    EXPECT_TRUE(Workspace().CompareAction->isEnabled());

    Workspace().GalleryAction->trigger();
    EXPECT_TRUE(Gallery().isVisible());
    EXPECT_FALSE(form->MainPanel->isVisible());
    // Its key switches back, from the gallery's focus.
    Activate();
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(Gallery().isVisible());
    EXPECT_TRUE(form->MainPanel->isVisible());
    EXPECT_TRUE(form->InfoMemo->isVisible());
    EXPECT_EQ(form->Document->Path(), QDir(game).filePath(QStringLiteral("cars/edited.bl4")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(GalleryTest, CompareViewCountsWhatTheCoreCountsAndBlinks) {
    const QString game = MakeGame();
    OpenFolder(game);
    const int row = RowOf(QStringLiteral("cars/edited.bl4"), 1);
    ASSERT_GE(row, 0);
    TCompareView* view = Workspace().CompareRow(row);
    ASSERT_NE(view, nullptr);

    TPodFile stock;
    TPodFile current;
    const TFileDiff core =
        CompareDataFiles(LocalPath(QDir(game).filePath("cars/edited.bl4.bak")),
                         LocalPath(QDir(game).filePath("cars/edited.bl4")), stock, current);
    ASSERT_EQ(core.Differences.size(), 1U);
    EXPECT_EQ(view->ChangedPixels(), core.Differences[0].ChangedPixels);
    EXPECT_EQ(view->ChangedPixels(), EditedPixels);
    EXPECT_EQ(view->CountLabel->text(), QStringLiteral("7 changed pixels"));
    EXPECT_FALSE(view->DifferenceImage->pixmap().isNull());

    // The blink's picture says which it is.
    EXPECT_EQ(view->CurrentCaption->text(), QStringLiteral("Current"));
    view->BlinkBox->setChecked(true);
    view->Blink();
    EXPECT_TRUE(view->ShowsStockInPlace());
    EXPECT_EQ(view->CurrentCaption->text(), QStringLiteral("Stock"));
    view->Blink();
    EXPECT_FALSE(view->ShowsStockInPlace());
    EXPECT_EQ(view->CurrentCaption->text(), QStringLiteral("Current"));
    // An unchanged texture has no compare view.
    EXPECT_EQ(Workspace().CompareRow(RowOf(QStringLiteral("demo.bl4"), 0)), nullptr);
}

TEST_F(GalleryTest, StockFolderTakesThePlaceOfBackups) {
    const QString game = MakeGame();
    // The stock folder's demo.bl4 differs in one texture; it has no edited.bl4, whose stock
    // version stays its backup.
    QDir(dir.path()).mkpath(QStringLiteral("stock"));
    Write(QStringLiteral("stock/demo.bl4"), EditedCircuit(3));
    Workspace().OnAskStockFolder = [this](const QString&) {
        return std::optional(Path(QStringLiteral("stock")));
    };
    Workspace().StockFolderAction->trigger();
    EXPECT_EQ(TWorkspace::StockFolder(), Path(QStringLiteral("stock")));

    OpenFolder(game);
    Gallery().ChangedOnlyBox->setChecked(true);
    EXPECT_EQ(Shown(), QStringList({"cars/edited.bl4 #1", "demo.bl4 #1"}));
    TCompareView* view = Workspace().CompareRow(RowOf(QStringLiteral("demo.bl4"), 1));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ChangedPixels(), 3);

    // A stock folder that is not a folder is refused, and the one named stays.
    Workspace().OnAskStockFolder = [this](const QString&) {
        return std::optional(Path(QStringLiteral("game/demo.bl4")));
    };
    Workspace().StockFolderAction->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("as the stock folder: not a folder")))
        << errors[0].toStdString();
    EXPECT_EQ(TWorkspace::StockFolder(), Path(QStringLiteral("stock")));
}

TEST_F(GalleryTest, CancelledIndexLeavesTheWindowUsable) {
    QDir(dir.path()).mkpath(QStringLiteral("many"));
    const auto bytes = winfix::DirectCircuit().file.bytes;
    for (int i = 0; i < 60; ++i) {
        Write(QStringLiteral("many/track%1.bl4").arg(i, 2, 10, QLatin1Char('0')), bytes);
    }
    Workspace().OpenFolder(Path(QStringLiteral("many")));
    EXPECT_TRUE(Gallery().CancelButton->isVisibleTo(&Gallery()));
    Gallery().CancelButton->click();
    ASSERT_TRUE(WaitFor([this] { return !Workspace().Indexer->IsRunning(); }));
    ASSERT_TRUE(Gallery().Model->Index());
    EXPECT_TRUE(Gallery().Model->Index()->Cancelled);
    EXPECT_LT(Gallery().Model->rowCount(), 120);
    EXPECT_TRUE(Gallery().ProgressLabel->text().startsWith(QStringLiteral("Indexing cancelled")))
        << Gallery().ProgressLabel->text().toStdString();
    EXPECT_FALSE(Gallery().CancelButton->isVisibleTo(&Gallery()));

    // The window goes on: a file opens in the file view, and the folder opens whole again.
    Open(Path(QStringLiteral("many/track00.bl4")));
    EXPECT_EQ(form->TexsTreeView->NodeCount(), 2);
    OpenFolder(Path(QStringLiteral("many")));
    EXPECT_EQ(Gallery().Model->rowCount(), 120);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A file that cannot be read is counted in the outcome, its reason in the gallery line's tip;
// the status bar, which has no tip, says only the count.
TEST_F(GalleryTest, AFileThatCannotBeReadIsCountedAndItsReasonIsInTheTip) {
    const QString game = MakeGame();
    std::vector<uint8_t> damaged = winfix::DirectCircuit().file.bytes;
    damaged[damaged.size() / 2] ^= 1; // a block's checksum no longer holds
    Write(QStringLiteral("game/broken.bl4"), damaged);
    OpenFolder(game);
    const QString outcome = Gallery().ProgressLabel->text();
    EXPECT_TRUE(outcome.contains(QStringLiteral(", 1 could not be read")) &&
                outcome.endsWith(QStringLiteral(" (their reasons in this line's tip)")))
        << outcome.toStdString();
    EXPECT_TRUE(Gallery().ProgressLabel->toolTip().startsWith(QStringLiteral("broken.bl4: ")))
        << Gallery().ProgressLabel->toolTip().toStdString();
    const QString status = form->StatusBar->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral(", 1 could not be read")) &&
                !status.contains(QStringLiteral("tip")))
        << status.toStdString();
}

TEST_F(GalleryTest, FolderThatCannotBeOpenedIsRefusedWithItsName) {
    Workspace().OnAskFolder = [this](const QString&) {
        return std::optional(Path(QStringLiteral("missing")));
    };
    Workspace().OpenFolderAction->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("missing"))) << errors[0].toStdString();
    EXPECT_FALSE(Gallery().isVisible());
    EXPECT_TRUE(form->MainPanel->isVisible());
}
