#include "ui/MainFormMenus.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QMenuBar>

#include "ui/MainFormActions.h"
#include "ui/StatusLine.h"

void TMainFormMenus::CreateMenus(QWidget& window, const TMainFormActions& actions) {
    MenuBar = new QMenuBar(&window);
    // The window's buttons hold Alt+E, Alt+D, Alt+I and Alt+T (Export, Dump, Import, Textures):
    // Edit has no accelerator of its own, so that none of them becomes ambiguous.
    FileMenu = MenuBar->addMenu(QStringLiteral("&File"));
    EditMenu = MenuBar->addMenu(QStringLiteral("Edit"));
    ViewMenu = MenuBar->addMenu(QStringLiteral("&View"));
    HelpMenu = MenuBar->addMenu(QStringLiteral("&Help"));

    FileMenu->addAction(actions.OpenAction);
    RecentMenu = FileMenu->addMenu(QStringLiteral("Open &Recent"));
    FileMenu->addSeparator();
    FileMenu->addActions({actions.SaveAction, actions.SaveAsAction, actions.DumpAction});
    FileMenu->addSeparator();
    FileMenu->addActions({actions.ExportAllAction, actions.ImportAllAction});
    FileMenu->addSeparator();
    FileMenu->addActions({actions.CloseAction, actions.QuitAction});

    EditMenu->addActions({actions.UndoAction, actions.RedoAction});
    EditMenu->addSeparator();
    EditMenu->addActions(
        {actions.ImportAction, actions.ExportAction, actions.EditExternallyAction});
    EditMenu->addSeparator();
    EditMenu->addAction(actions.EditorSettingAction);

    ViewMenu->addActions(
        {actions.ZoomInAction, actions.ZoomOutAction, actions.ActualSizeAction, actions.FitAction});

    HelpMenu->addActions({actions.ShortcutsAction, actions.AboutAction});

    StatusBar = new TStatusLine(&window);

    auto* layout = qobject_cast<QBoxLayout*>(window.layout());
    Q_ASSERT(layout != nullptr);
    layout->setMenuBar(MenuBar);
    layout->addWidget(StatusBar);

    // The controls keep their designed area between the bars.
    const QSize area = window.minimumSize();
    // Their heights in the style and font they are shown with.
    MenuBar->ensurePolished();
    StatusBar->ensurePolished();
    const int bars = MenuBar->heightForWidth(area.width()) + StatusBar->sizeHint().height();
    window.setMinimumSize(area.width(), area.height() + bars);
    window.resize(window.minimumSize());
}
