#include "ui/MainFormControls.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/ImageControl.h"
#include "ui/Memo.h"
#include "ui/PaletteView.h"
#include "ui/Panel.h"
#include "ui/PictureTypes.h"
#include "ui/TexturePreview.h"
#include "ui/TreeView.h"
#include "ui/WidgetColours.h"

namespace {

constexpr TAnchors akAll = akLeft | akTop | akRight | akBottom;
// Without akLeft the control keeps its width and moves with the panel's right edge.
constexpr TAnchors akTopRight = akTop | akRight;
constexpr int SplitterMinSize = 95;

// The button comes back without a parent, so WidenedForCaption can read its size hint before Place
// puts it on a panel. An & in the caption makes the next letter its Alt key, and an empty hint
// leaves it without a tooltip.
QPushButton* NewButton(const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption);
    button->setToolTip(hint);
    // Enter clicks the button that has the focus, as a default button does elsewhere.
    button->setAutoDefault(true);
    return button;
}

// A button's bounds, widened to the left where its caption needs more room in the system's
// font than the bounds give it; the right edge, to which it is anchored, stays.
QRect WidenedForCaption(QPushButton* button, QRect bounds) {
    const int needed = button->sizeHint().width();
    if (needed > bounds.width()) {
        // QRect::right() is left + width - 1, hence the + 1. Bounds of 200,8 80 x 25 have their
        // right at 279; a caption needing 96 moves left to 184, which gives a width of 96 and
        // still ends at 279.
        bounds.setLeft(bounds.right() + 1 - needed);
    }
    return bounds;
}

} // namespace

TMainFormControls::TMainFormControls() = default;
TMainFormControls::~TMainFormControls() = default;

void TMainFormControls::CreateControls(QWidget& window) {
    window.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    auto* windowLayout = new QVBoxLayout(&window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);

    MainSplitter = new QSplitter(Qt::Vertical, &window);
    windowLayout->addWidget(MainSplitter);

    MainPanel = new TPanel(QSize(632, 317));
    MainSplitter->addWidget(MainPanel);

    FileSplitter = new QSplitter(Qt::Horizontal);
    MainPanel->Place(FileSplitter, QRect(0, 0, 632, 317), akAll);

    ViewPanel = new TPanel(QSize(288, 317));
    Preview = new TTexturePreview;
    ViewImage = Preview->Picture();
    RectImage = Preview->Outline();
    ViewPanel->Place(Preview, QRect(9, 37, 271, 271), akAll);
    ImpoButton = NewButton(QStringLiteral("&Import"), QStringLiteral("Import image from file"));
    ViewPanel->Place(ImpoButton, WidenedForCaption(ImpoButton, QRect(115, 8, 80, 25)), akTopRight);
    ExpoButton = NewButton(QStringLiteral("&Export"), QStringLiteral("Export image to file"));
    ViewPanel->Place(ExpoButton, WidenedForCaption(ExpoButton, QRect(200, 8, 80, 25)), akTopRight);

    FilePanel = new TPanel(QSize(341, 317));
    TexsLabel = new QLabel(QStringLiteral("&Textures"));
    TexsLabel->setToolTip(QStringLiteral("Texture descriptions found in file"));
    TexsLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    FilePanel->Place(TexsLabel, QRect(8, 37, 153, 25), akLeft | akTop | akRight);
    // Exit is reached by Escape and Alt+X only; its button is never shown.
    ExitButton = new QPushButton(QStringLiteral("E&xit"));
    ExitButton->setFocusPolicy(Qt::NoFocus);
    FilePanel->Place(ExitButton, QRect(273, 14, 41, 13), akTopRight);
    ExitButton->hide();
    OpenEdit = new QLineEdit;
    OpenEdit->setReadOnly(true);
    OpenEdit->setFrame(false);
    OpenEdit->setFocusPolicy(Qt::ClickFocus);
    UseSurroundingColour(*OpenEdit, QPalette::Window);
    FilePanel->Place(OpenEdit, QRect(8, 8, 238, 25), akLeft | akTop | akRight);
    TexsTreeView = new TTreeView;
    TexsTreeView->setFrameShape(QFrame::NoFrame);
    TexsTreeView->setIndentation(19);
    FilePanel->Place(TexsTreeView, QRect(8, 66, 325, 243), akAll);
    TexsLabel->setBuddy(TexsTreeView);
    OpenButton =
        NewButton(QStringLiteral("&Open PBDF"), QStringLiteral("Open POD Binary Data File"));
    OpenButton->setDefault(true);
    FilePanel->Place(OpenButton, WidenedForCaption(OpenButton, QRect(253, 8, 80, 25)), akTopRight);
    DumpButton = NewButton(QStringLiteral("&Dump Stream"),
                           QStringLiteral("Dump (decrypted) content to file"));
    FilePanel->Place(DumpButton, WidenedForCaption(DumpButton, QRect(167, 37, 80, 25)), akTopRight);
    SaveButton = NewButton(QStringLiteral("&Save PBDF"), QString());
    FilePanel->Place(SaveButton, WidenedForCaption(SaveButton, QRect(253, 37, 80, 25)), akTopRight);

    FileSplitter->addWidget(FilePanel);
    FileSplitter->addWidget(ViewPanel);

    InfoMemo = new TMemo;
    InfoMemo->setFrameShape(QFrame::NoFrame);
    // The report's lines are laid out plainly, without a typesetter's shaping, in the scripts
    // that do not need it: a monospaced font has no use for it, and it is most of an Open's
    // cost of showing the report.
    QFont reportFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    reportFont.setStyleStrategy(QFont::PreferNoShaping);
    InfoMemo->setFont(reportFont);
    InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    UseSurroundingColour(*InfoMemo, QPalette::Button);
    PaletteView = new TPaletteView;
    PaletteView->hide();
    auto* infoRow = new QWidget;
    auto* infoLayout = new QHBoxLayout(infoRow);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(0);
    infoLayout->addWidget(InfoMemo, 1);
    infoLayout->addWidget(PaletteView, 0);
    MainSplitter->addWidget(infoRow);

    // The splitters resize live and keep each pane at least 95 pixels; the memo and the file
    // panel keep their size when the window grows: the room goes to the picture.
    for (QSplitter* splitter : {MainSplitter, FileSplitter}) {
        splitter->setChildrenCollapsible(false);
        splitter->setHandleWidth(3);
        splitter->setOpaqueResize(true);
    }
    MainSplitter->setStretchFactor(0, 1);
    MainSplitter->setStretchFactor(1, 0);
    FileSplitter->setStretchFactor(0, 0);
    FileSplitter->setStretchFactor(1, 1);
    MainPanel->setMinimumHeight(SplitterMinSize);
    InfoMemo->setMinimumHeight(SplitterMinSize);
    FilePanel->setMinimumWidth(SplitterMinSize);
    ViewPanel->setMinimumWidth(SplitterMinSize);
    MainSplitter->setSizes({317, 126});
    // The window's 8 more pixels go to the view panel: 349 and 288 as shown.
    FileSplitter->setSizes({349, 280});
    MainSplitter->resize(632, 446);

    QWidget::setTabOrder(OpenButton, TexsTreeView);
    QWidget::setTabOrder(TexsTreeView, DumpButton);
    QWidget::setTabOrder(DumpButton, SaveButton);
    QWidget::setTabOrder(SaveButton, ImpoButton);
    QWidget::setTabOrder(ImpoButton, ExpoButton);
    QWidget::setTabOrder(ExpoButton, InfoMemo);
    OpenButton->setFocus();

    constexpr TOpenOptions openOptions =
        ofFileMustExist | ofPathMustExist | ofEnableSizing | ofForceShowHidden;
    constexpr TOpenOptions saveOptions = ofOverwritePrompt | ofPathMustExist | ofNoReadOnlyReturn |
                                         ofEnableSizing | ofForceShowHidden;
    OpenDialog = std::make_unique<TOpenDialog>(&window);
    OpenDialog->Options = openOptions;
    DumpDialog = std::make_unique<TSaveDialog>(&window);
    DumpDialog->Filter = QStringLiteral("Dump File (*.dmp)|*.dmp");
    DumpDialog->SetDefaultExt(QStringLiteral("dmp"));
    DumpDialog->Options = saveOptions;
    SaveDialog = std::make_unique<TSaveDialog>(&window);
    SaveDialog->Options = saveOptions;
    ImpoDialog = std::make_unique<TOpenPictureDialog>(&window);
    ImpoDialog->Filter = ImportPictureFilter();
    ImpoDialog->Options = openOptions;
    ExpoDialog = std::make_unique<TSavePictureDialog>(&window);
    ExpoDialog->Filter = PictureFilter();
    // An exported file always carries its type's extension, so editors and the Import dialog's
    // type list recognise it.
    ExpoDialog->Options = (saveOptions & ~ofNoReadOnlyReturn) | ofAddTypeExtension;

    window.setMinimumSize(640, 480);
    window.resize(640, 480);
}
