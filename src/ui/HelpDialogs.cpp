/*
 * Collects the window's shortcuts into rows of text and shows them in a table, and fills in and
 * shows the About text. ShortcutRows reads the actions added to the window at the time of the
 * call, so a changed key appears the next time ShowShortcuts runs. Both windows are modal and keep
 * no state between calls.
 */
#include "ui/HelpDialogs.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/MainFormActions.h"

#ifndef VELVANE_VERSION
// Used when the build defines no version. A definition from the build must be a string literal
// too, since QStringLiteral takes nothing else.
#define VELVANE_VERSION "unknown"
#endif
#ifndef VELVANE_LICENCE
#define VELVANE_LICENCE "not stated"
#endif

QList<std::pair<QString, QString>> ShortcutRows(const QWidget& window) {
    QList<std::pair<QString, QString>> rows;
    for (const QAction* action : window.actions()) {
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts()) {
            keys << key.toString(QKeySequence::NativeText);
        }
        // A command without keys gets no row. One with several gets a single row, such as
        // "Ctrl+Shift+Z, Ctrl+Y" for Redo.
        if (!keys.isEmpty()) {
            rows.append({CommandName(*action), keys.join(QStringLiteral(", "))});
        }
    }
    // These belong to no action, so they are written by hand and must be changed here when the
    // window's behaviour changes.
    rows.append({QStringLiteral("Open PBDF (the default button)"), QStringLiteral("Enter")});
    rows.append({QStringLiteral("Zoom about the mouse"), QStringLiteral("Ctrl+Wheel")});
    rows.append({QStringLiteral("Textures (the tree)"), QStringLiteral("Alt+T")});
    return rows;
}

void ShowShortcuts(QWidget* window) {
    QDialog dialog(window);
    dialog.setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    const QList<std::pair<QString, QString>> rows = ShortcutRows(*window);
    // The table belongs to dialog and goes with it when the function returns; the items set below
    // belong to the table.
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, &dialog);
    table->setHorizontalHeaderLabels({QStringLiteral("Command"), QStringLiteral("Keys")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    for (int row = 0; row < rows.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(rows[row].first));
        table->setItem(row, 1, new QTableWidgetItem(rows[row].second));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close has the reject role, so the button box reports it as rejected rather than accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog.resize(420, 460);
    dialog.exec();
}

QString AboutText() {
    // One arg call with all three texts replaces the markers in a single pass, so a "%2" within
    // the version would stay as it is.
    return QStringLiteral("<h3>Velvane %1</h3>"
                          "<p>Shows, exports and imports the textures of the PBDF data files "
                          "of the racing game POD.</p>"
                          "<p>Licence: %2</p>"
                          "<p>Built with Qt %3.</p>")
        .arg(QStringLiteral(VELVANE_VERSION), QStringLiteral(VELVANE_LICENCE),
             QString::fromLatin1(qVersion()));
}

void ShowAbout(QWidget* window) {
    QMessageBox::about(window, QStringLiteral("About Velvane"), AboutText());
}
