/*
 * Builds three dialogs: one shows a checked pack before it is applied, one lists the applied
 * packs, and one collects the fields of a new pack. None of them writes or removes a file here:
 * the first and third end accepted or rejected, and the list hands a pack's name to OnRemove. The
 * first and third share a pattern: one function looks for the first reason against going on, shows
 * it in a red label and enables the main button only when there is none. It runs at the end of the
 * constructor, once the widgets it uses exist, and again on each change of an input.
 */
#include "ui/ModPackDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/LocalPath.h"

namespace {

// Only a count of exactly 1 takes the singular, so 0 takes the plural: "0 textures were", "1
// texture was", "2 textures were".
QString Plural(size_t count, const char* one, const char* many) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// A core message as a sentence: its first letter upper case, a full stop at its end.
QString Sentence(const std::string& text) {
    QString sentence = QString::fromStdString(text);
    // Empty text stays empty rather than becoming a lone full stop, and the test also guards the
    // access to the first character. For example, "file is missing" becomes "File is missing.",
    // while a text that already ends in a full stop gets no second one.
    if (!sentence.isEmpty()) {
        sentence[0] = sentence[0].toUpper();
        if (!sentence.endsWith(QLatin1Char('.'))) {
            sentence += QLatin1Char('.');
        }
    }
    return sentence;
}

QPixmap Thumbnail(const QImage& image) {
    // A null image, as for an entry without a picture, gives an empty pixmap, so the cell stays
    // blank.
    if (image.isNull()) {
        return {};
    }
    return QPixmap::fromImage(image);
}

// A line edit with a Browse button beside it, as one row of a form.
QWidget* WithBrowse(QLineEdit* edit, QPushButton* browse) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // The row sits inside a form that has its own margins; zero margins here keep the edit lined
    // up with the form's plain fields.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    return row;
}

// A pack's description: a label while it is short; a long one (a pack may bring 16 KiB) in a
// box of a few lines that scrolls, so that the dialog still fits the screen.
QWidget* DescriptionView(const QString& description) {
    constexpr int ShortLines = 6;
    constexpr qsizetype ShortText = 600;
    // Both limits must hold for a label. Newlines are counted, not lines: 5 of them make 6 lines
    // and still fit, 6 make 7 lines and go to the box. The length limit catches a long text with
    // few breaks, which would wrap into many lines.
    if (description.count(QLatin1Char('\n')) < ShortLines && description.size() <= ShortText) {
        return PlainLabel(description);
    }
    auto* view = new QPlainTextEdit(description);
    view->setReadOnly(true);
    // The height is fixed at six text lines plus the frame at top and bottom and 8 pixels more.
    // With a line spacing of 16 and a frame of 1 that is 96 + 2 + 8 = 106 pixels.
    view->setFixedHeight(view->fontMetrics().lineSpacing() * ShortLines + 2 * view->frameWidth() +
                         8);
    return view;
}

// At most this many characters of a description in a tool tip.
constexpr qsizetype MaxToolTipText = 1000;

// An empty path counts as no folder, so callers that treat an empty field as allowed must test for
// that first, as FieldsProblem does with the stock folder.
bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The format is set explicitly because a label by default guesses whether its text is markup.
    // Names, descriptions and messages that come from a pack are thus shown letter for letter,
    // tags included.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

// --- Apply Mod Pack ---

TApplyPackDialog::TApplyPackDialog(QWidget* parent, const TPackInfo& info,
                                   const TPackPreview& preview, const QString& blocker)
    : QDialog(parent), check_(preview.Check), blocker_(blocker) {
    // Widgets are made without a parent and get one when the layout takes them, so the dialog owns
    // and deletes them. blocker_ is a reason from the caller that keeps Apply disabled whatever
    // the check says; empty means none.
    setWindowTitle(QStringLiteral("Apply Mod Pack"));
    auto* layout = new QVBoxLayout(this);

    QLabel* name = PlainLabel(QString::fromStdString(info.Name));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    name->setFont(bold);
    layout->addWidget(name);
    if (!info.Author.empty()) {
        layout->addWidget(PlainLabel(QStringLiteral("by ") + QString::fromStdString(info.Author)));
    }
    if (!info.Description.empty()) {
        layout->addWidget(DescriptionView(QString::fromStdString(info.Description)));
    }

    Entries = new QTreeWidget;
    Entries->setColumnCount(4);
    Entries->setHeaderLabels({QStringLiteral("Texture"), QStringLiteral("In the game"),
                              QStringLiteral("From the pack"), QStringLiteral("State")});
    Entries->setRootIsDecorated(false);
    Entries->setSelectionMode(QAbstractItemView::NoSelection);
    Entries->setIconSize(QSize(PackPictureSide, PackPictureSide));
    Entries->setWordWrap(true);
    Entries->header()->setStretchLastSection(true);
    const TPackCheck& check = preview.Check;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(check.Entries.size()));
    for (size_t i = 0; i < check.Entries.size(); ++i) {
        const TEntryCheck& entry = check.Entries[i];
        auto* row = new QTreeWidgetItem;
        row->setText(0, QString::fromStdString(entry.Texture));
        // Pictures may exist for only the first entries. Current is read under the bound of New,
        // so the caller must supply Current with at least as many images as New, in the order of
        // the entries.
        if (i < preview.New.size()) {
            row->setIcon(1, Thumbnail(preview.Current[i]));
            row->setIcon(2, Thumbnail(preview.New[i]));
        }
        row->setText(3, StateText(entry));
        row->setToolTip(3, row->text(3));
        // These are the two states that hold Apply back: Cannot in every case, Conflict until the
        // replace box is ticked.
        if (entry.State == TEntryState::Cannot || entry.State == TEntryState::Conflict) {
            row->setForeground(3, QColor(0xB0, 0x10, 0x10));
        }
        rows.append(row);
    }
    // The tree takes ownership of the rows here; until then they belong to nobody.
    Entries->addTopLevelItems(rows);
    Entries->setColumnWidth(0, 220);
    Entries->setColumnWidth(1, PackPictureSide + 24);
    Entries->setColumnWidth(2, PackPictureSide + 24);
    Entries->setMinimumSize(720, 320);
    layout->addWidget(Entries, 1);

    QString summary = QString::fromStdString(check.Summary("would apply"));
    // With 100 entries and 40 pictures the summary ends in "(pictures for the first 40)", so that
    // blank cells further down are not taken for missing textures.
    if (check.Entries.size() > preview.New.size()) {
        summary += QStringLiteral(" (pictures for the first %1)").arg(preview.New.size());
    }
    Summary = PlainLabel(summary);
    layout->addWidget(Summary);
    for (const std::string& note : check.Notes) {
        layout->addWidget(PlainLabel(Sentence(note)));
    }

    // The box is made only when there is a conflict to override; Replace reads a null ReplaceBox
    // as "no". Ticking or clearing it runs UpdateApply, which enables or disables Apply again.
    if (check.Count(TEntryState::Conflict) > 0) {
        ReplaceBox = new QCheckBox(QStringLiteral(
            "Apply over the textures other packs changed (removing this pack brings theirs "
            "back)"));
        connect(ReplaceBox, &QCheckBox::toggled, this, &TApplyPackDialog::UpdateApply);
        layout->addWidget(ReplaceBox);
    }
    Reason = PlainLabel(QString());
    Reason->setStyleSheet(QStringLiteral("color: #B01010"));
    layout->addWidget(Reason);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    // A button with the accept role makes the box emit accepted, which closes the dialog with the
    // accepted result. UpdateApply controls whether it can be pressed at all.
    ApplyButton = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    UpdateApply();
}

bool TApplyPackDialog::Replace() const {
    return ReplaceBox != nullptr && ReplaceBox->isChecked();
}

QString TApplyPackDialog::StateText(const TEntryCheck& entry) {
    // Only the first two states have fixed wording. Conflict and Cannot leave the switch and show
    // the reason the check gave.
    switch (entry.State) {
    case TEntryState::Applies:
        return QStringLiteral("would apply");
    case TEntryState::Applied:
        return QStringLiteral("applied already");
    case TEntryState::Conflict:
    case TEntryState::Cannot:
        break;
    }
    // The row names the texture already: a reason that starts with its name goes without it.
    const std::string prefix = entry.Texture + ": ";
    // The prefix includes the colon and the space, so a texture "rock" with the reason "rock: not
    // found" shows "not found", while "rocks: not found" is left whole.
    if (entry.Reason.starts_with(prefix)) {
        return QString::fromStdString(entry.Reason.substr(prefix.size()));
    }
    return QString::fromStdString(entry.Reason);
}

void TApplyPackDialog::UpdateApply() {
    QString reason;
    const size_t cannot = check_.Count(TEntryState::Cannot);
    const size_t conflicts = check_.Count(TEntryState::Conflict);
    // The order decides which single reason is shown, from the one the user can't lift in this
    // dialog to the milder ones. A problem of the whole pack comes before its entries, and entries
    // that cannot apply come before conflicts, since ticking the box would not help while one of
    // them remains. With 1 Cannot and 2 Conflict the text speaks of "1 entry cannot apply" and
    // leaves the conflicts out.
    if (!blocker_.isEmpty()) {
        reason = blocker_;
    } else if (!check_.PackProblem.empty()) {
        reason = Sentence(check_.PackProblem);
    } else if (cannot > 0) {
        reason = Plural(cannot, "entry cannot apply", "entries cannot apply") +
                 QStringLiteral(" (the reason is beside it): a pack applies whole or not at all.");
    } else if (conflicts > 0 && !Replace()) {
        reason = Plural(conflicts, "texture was", "textures were") +
                 QStringLiteral(" changed by another applied pack: tick the box above to apply "
                                "over them.");
    } else if (check_.AllApplied()) {
        reason = QStringLiteral("The pack is applied already.");
    }
    Reason->setText(reason);
    // An empty label would still take up room in the layout, so it is hidden when there is nothing
    // to say.
    Reason->setVisible(!reason.isEmpty());
    ApplyButton->setEnabled(reason.isEmpty());
}

// --- Mod Packs ---

TModPacksDialog::TModPacksDialog(QWidget* parent, const QString& gameFolder) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mod Packs"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(QStringLiteral("Mod packs applied to %1, in the order applied:")
                                     .arg(QDir::toNativeSeparators(gameFolder))));
    Packs = new QTreeWidget;
    Packs->setColumnCount(4);
    Packs->setHeaderLabels({QStringLiteral("Pack"), QStringLiteral("Textures"),
                            QStringLiteral("Files"), QStringLiteral("Author")});
    Packs->setRootIsDecorated(false);
    Packs->setSelectionMode(QAbstractItemView::SingleSelection);
    Packs->setColumnWidth(0, 240);
    Packs->setMinimumSize(560, 220);
    layout->addWidget(Packs, 1);
    Empty = PlainLabel(QStringLiteral("No mod pack is applied to this folder."));
    layout->addWidget(Empty);
    layout->addWidget(PlainLabel(
        QStringLiteral("Removing a pack puts back the textures it replaced. Remove packs in the "
                       "opposite order to the one they were applied in and no conflict arises.")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The action role emits neither accepted nor rejected, so the dialog stays open after Remove
    // and the list can be filled again through ShowPacks.
    RemoveButton = buttons->addButton(QStringLiteral("&Remove"), QDialogButtonBox::ActionRole);
    RemoveButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Packs, &QTreeWidget::itemSelectionChanged, this,
            [this] { RemoveButton->setEnabled(!SelectedPack().empty()); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] {
        // SelectedPack returns the name by value, so it stays valid even if OnRemove calls
        // ShowPacks and replaces shown_. With no selection or no handler the click does nothing.
        if (const std::string name = SelectedPack(); !name.empty() && OnRemove) {
            OnRemove(name);
        }
    });
    layout->addWidget(buttons);
}

void TModPacksDialog::ShowPacks(const std::vector<TAppliedPack>& packs) {
    // Rows carry an index into shown_, so the two must change together. Setting shown_ first means
    // that a selection change raised while the rows are rebuilt already looks names up in the new
    // list.
    shown_ = packs;
    Packs->clear();
    for (size_t i = 0; i < packs.size(); ++i) {
        const TAppliedPack& pack = packs[i];
        auto* row =
            new QTreeWidgetItem({QString::fromStdString(pack.Name), QString::number(pack.Textures),
                                 QString::number(pack.Files), QString::fromStdString(pack.Author)});
        // SelectedPack reads this index back, so the name comes from the pack itself and not from
        // the cell's text.
        row->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        // Qt takes a tool tip that looks like markup as rich text: the description is escaped.
        if (!pack.Description.empty()) {
            QString description = QString::fromStdString(pack.Description);
            if (description.size() > MaxToolTipText) {
                // The text is cut before it is escaped: cutting afterwards could split an entity
                // such as &lt; in the middle. A description of 1001 characters shows its first
                // 1000 and an ellipsis.
                description = description.left(MaxToolTipText) + QChar(0x2026);
            }
            row->setToolTip(0, QStringLiteral("<p style='white-space:pre-wrap'>") +
                                   description.toHtmlEscaped() + QStringLiteral("</p>"));
        }
        Packs->addTopLevelItem(row);
    }
    // The pack applied last is selected: removing it first raises no conflict.
    if (!packs.empty()) {
        // In single selection mode the current item also becomes the selected one, which is what
        // SelectedPack looks at.
        Packs->setCurrentItem(Packs->topLevelItem(Packs->topLevelItemCount() - 1));
    }
    Packs->setVisible(!packs.empty());
    Empty->setVisible(packs.empty());
    // Clearing a tree resets its selection without a change signal, so the button can't rely on
    // the connected handler alone. For an empty list this line is what disables it.
    RemoveButton->setEnabled(!SelectedPack().empty());
}

std::string TModPacksDialog::SelectedPack() const {
    const QList<QTreeWidgetItem*> selected = Packs->selectedItems();
    if (selected.isEmpty()) {
        return {};
    }
    const auto index = selected.front()->data(0, Qt::UserRole).toULongLong();
    // An index beyond the list gives an empty name, which callers treat as no selection.
    return index < shown_.size() ? shown_[index].Name : std::string();
}

// --- Create Mod Pack ---

TCreatePackDialog::TCreatePackDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Create Mod Pack"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(QStringLiteral(
        "A pack holds every texture of the game folder's data files that differs from its stock "
        "version: the file of the same path in the stock folder, or else NAME.bak beside the "
        "file (the backup its first save kept).")));
    auto* form = new QFormLayout;
    GameFolder = new QLineEdit;
    StockFolder = new QLineEdit;
    StockFolder->setPlaceholderText(QStringLiteral("none: NAME.bak beside each file"));
    Name = new QLineEdit;
    Author = new QLineEdit;
    Description = new QPlainTextEdit;
    // Tab moves on to the next field instead of being typed into the description.
    Description->setTabChangesFocus(true);
    Description->setFixedHeight(80);
    PackFile = new QLineEdit;
    PackFile->setMinimumWidth(360);
    // Each Browse button has its own shortcut letter (r, o, w), none of which is used by the field
    // labels or by Create.
    auto* browseGame = new QPushButton(QStringLiteral("B&rowse..."));
    auto* browseStock = new QPushButton(QStringLiteral("Br&owse..."));
    auto* browsePack = new QPushButton(QStringLiteral("Bro&wse..."));
    form->addRow(QStringLiteral("&Game folder:"), WithBrowse(GameFolder, browseGame));
    form->addRow(QStringLiteral("&Stock folder:"), WithBrowse(StockFolder, browseStock));
    form->addRow(QStringLiteral("&Name:"), Name);
    form->addRow(QStringLiteral("&Author:"), Author);
    form->addRow(QStringLiteral("&Description:"), Description);
    form->addRow(QStringLiteral("&Pack file:"), WithBrowse(PackFile, browsePack));
    layout->addLayout(form);
    Problem = PlainLabel(QString());
    Problem->setStyleSheet(QStringLiteral("color: #B01010"));
    layout->addWidget(Problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    CreateButton = buttons->addButton(QStringLiteral("&Create"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(browseGame, &QPushButton::clicked, this,
            [this] { BrowseFolder(GameFolder, QStringLiteral("Game Folder")); });
    connect(browseStock, &QPushButton::clicked, this,
            [this] { BrowseFolder(StockFolder, QStringLiteral("Stock Folder")); });
    connect(browsePack, &QPushButton::clicked, this, &TCreatePackDialog::BrowsePackFile);
    // Connected only after all fields exist, because any change makes FieldsProblem read every one
    // of them.
    for (QLineEdit* edit : {GameFolder, StockFolder, Name, Author, PackFile}) {
        connect(edit, &QLineEdit::textChanged, this, &TCreatePackDialog::UpdateCreate);
    }
    connect(Description, &QPlainTextEdit::textChanged, this, &TCreatePackDialog::UpdateCreate);
    UpdateCreate();
}

TPackInfo TCreatePackDialog::Info() const {
    // The values are positional: name, author, description. Each is trimmed, so a field holding
    // only spaces counts as empty both in the check and in the pack's info.
    return {Name->text().trimmed().toStdString(), Author->text().trimmed().toStdString(),
            Description->toPlainText().trimmed().toStdString()};
}

QString TCreatePackDialog::FieldsProblem() const {
    const QString game = GameFolder->text().trimmed();
    const QString stock = StockFolder->text().trimmed();
    const QString pack = PackFile->text().trimmed();
    // Fields are checked from the top of the form down and the first problem ends the check, so
    // the user is led through one message at a time. Paths are judged without surrounding spaces.
    if (game.isEmpty()) {
        return QStringLiteral("Choose the game folder that holds the changed files.");
    }
    if (!IsFolder(game)) {
        return QStringLiteral("The game folder %1 is not a folder.")
            .arg(QDir::toNativeSeparators(game));
    }
    if (!stock.isEmpty()) {
        if (!IsFolder(stock)) {
            return QStringLiteral("The stock folder %1 is not a folder.")
                .arg(QDir::toNativeSeparators(stock));
        }
        // Canonical paths resolve links and "..", so /games/a and /games/b/../a are recognised as
        // the same folder. Both folders must be known to exist by now: a missing path has an empty
        // canonical form, and two of those would compare equal.
        if (QFileInfo(stock).canonicalFilePath() == QFileInfo(game).canonicalFilePath()) {
            return QStringLiteral("The stock folder is the game folder itself: choose the game "
                                  "as shipped, kept elsewhere, or leave it empty.");
        }
    }
    // This runs on the same trimmed values that Info returns to the caller; an empty result means
    // that they are acceptable.
    if (const std::string problem = PackInfoProblem(Info()); !problem.empty()) {
        return Sentence(problem);
    }
    if (pack.isEmpty()) {
        return QStringLiteral("Choose the pack file to write.");
    }
    const QFileInfo target(pack);
    if (target.isDir()) {
        return QStringLiteral("The pack file %1 is a folder.").arg(QDir::toNativeSeparators(pack));
    }
    // The file itself need not exist, but its folder must. A relative name is taken from the
    // current directory. A file already there is not a problem at this point.
    if (!target.absoluteDir().exists()) {
        return QStringLiteral("The folder of the pack file %1 does not exist.")
            .arg(QDir::toNativeSeparators(pack));
    }
    return {};
}

void TCreatePackDialog::UpdateCreate() {
    const QString problem = FieldsProblem();
    Problem->setText(problem);
    CreateButton->setEnabled(problem.isEmpty());
}

void TCreatePackDialog::BrowseFolder(QLineEdit* edit, const QString& title) {
    const QString chosen = QFileDialog::getExistingDirectory(this, title, edit->text());
    // An empty result means that the user cancelled, and the field keeps its text. Otherwise
    // setText raises textChanged, which runs UpdateCreate, so no call is needed here.
    if (!chosen.isEmpty()) {
        edit->setText(chosen);
    }
}

void TCreatePackDialog::BrowsePackFile() {
    // Choosing a name writes nothing yet, so the file dialog is told not to ask about overwriting.
    QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Mod Pack File"), PackFile->text(),
        QStringLiteral("Mod packs (*.zip)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) {
        return;
    }
    // A name typed without a suffix gets one: "mypack" becomes "mypack.zip", while "mypack.zip" is
    // left alone. This must come before setText, so that the check sees the final name.
    if (QFileInfo(chosen).suffix().isEmpty()) {
        chosen += QStringLiteral(".zip");
    }
    PackFile->setText(chosen);
}
