/*
 * Builds the gallery's widgets and turns what the user does in them into signals, leaving the
 * opening, comparing and cancelling to whoever listens. Rows flow from Model through Filter into
 * List, so an index taken from List counts filtered rows, while CompareTexture and Difference take
 * rows of Model; CurrentRow converts between the two. The constructor wires the filter boxes to
 * Filter and keeps CompareButton in step with the current row. ShowProgress and ShowOutcome switch
 * the bottom line between a running and a finished state.
 */
#include "ui/GalleryView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "ui/GalleryDelegate.h"
#include "ui/GalleryModel.h"
#include "ui/ThumbnailLoader.h"

TGalleryView::TGalleryView(QWidget* parent)
    : QWidget(parent), Model(new TGalleryModel(this)), Filter(new TGalleryFilter(this)) {
    Filter->setSourceModel(Model);

    FilterEdit = new QLineEdit(this);
    FilterEdit->setPlaceholderText(QStringLiteral("Filter by file or rectangle name"));
    FilterEdit->setClearButtonEnabled(true);
    FormBox = new QComboBox(this);
    // The order of the entries matters: the handlers below choose the form and the width by
    // position, not by caption.
    FormBox->addItems(
        {QStringLiteral("All forms"), QStringLiteral("Paletted"), QStringLiteral("Direct colour")});
    SizeBox = new QComboBox(this);
    SizeBox->addItems(
        {QStringLiteral("All sizes"), QStringLiteral("256 x 256"), QStringLiteral("128 x 128")});
    ChangedOnlyBox = new QCheckBox(QStringLiteral("Show changed only"), this);
    CompareButton = new QPushButton(QStringLiteral("Compare with Stock"), this);

    List = new QListView(this);
    List->setViewMode(QListView::IconMode);
    List->setMovement(QListView::Static);
    List->setResizeMode(QListView::Adjust);
    List->setWrapping(true);
    List->setUniformItemSizes(true);
    // Items are laid out 500 at a time, with events handled in between, so a large folder does not
    // block the window.
    List->setLayoutMode(QListView::Batched);
    List->setBatchSize(500);
    List->setIconSize(QSize(TThumbnailLoader::ThumbnailSize, TThumbnailLoader::ThumbnailSize));
    // Room for the thumbnail and three caption lines, the longest line of size and form whole.
    const QFontMetrics metrics = List->fontMetrics();
    const QSize cell(std::max(TThumbnailLoader::ThumbnailSize + 40,
                              metrics.horizontalAdvance(QStringLiteral("256x256 paletted")) + 16),
                     TThumbnailLoader::ThumbnailSize + 3 * metrics.height() + 12);
    List->setItemDelegate(new TGalleryDelegate(cell, TThumbnailLoader::ThumbnailSize, List));
    List->setGridSize(cell + QSize(4, 4));
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    // Must come before the connection to selectionModel() below, because setModel gives the view a
    // new selection model.
    List->setModel(Filter);

    ProgressLabel = new QLabel(this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    ProgressBar->setMaximumWidth(160);
    ProgressBar->hide();
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->hide();

    auto* filters = new QHBoxLayout;
    filters->addWidget(FilterEdit, 1);
    filters->addWidget(FormBox);
    filters->addWidget(SizeBox);
    filters->addWidget(ChangedOnlyBox);
    filters->addWidget(CompareButton);
    auto* progress = new QHBoxLayout;
    progress->addWidget(ProgressLabel, 1);
    progress->addWidget(ProgressBar);
    progress->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(filters);
    layout->addWidget(List, 1);
    layout->addLayout(progress);

    connect(FilterEdit, &QLineEdit::textChanged, Filter, &TGalleryFilter::SetText);
    connect(FormBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Position 0, and -1 for no selection, both fall through to Any.
        Filter->SetForm(i == 1   ? TGalleryFilter::TForm::Paletted
                        : i == 2 ? TGalleryFilter::TForm::Direct
                                 : TGalleryFilter::TForm::Any);
    });
    connect(SizeBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        Filter->SetWidth(i == 1 ? 256 : i == 2 ? 128 : 0);
    });
    connect(ChangedOnlyBox, &QCheckBox::toggled, Filter, &TGalleryFilter::SetChangedOnly);
    connect(List, &QListView::activated, this, &TGalleryView::OpenRow);
    connect(List, &QWidget::customContextMenuRequested, this, &TGalleryView::ShowMenu);
    connect(CompareButton, &QPushButton::clicked, this, [this] {
        if (CurrentRow() >= 0) {
            emit CompareTexture(CurrentRow());
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, &TGalleryView::CancelRequested);
    connect(List->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TGalleryView::UpdateCompareButton);
    // The current row's Difference can change while the selection stays put, so the model's own
    // signals refresh the button too.
    connect(Model, &QAbstractItemModel::dataChanged, this, &TGalleryView::UpdateCompareButton);
    connect(Model, &QAbstractItemModel::modelReset, this, &TGalleryView::UpdateCompareButton);
    UpdateCompareButton();
}

// Maps the list's row back to the model's. If the filter hides the model's first five rows, list
// row 0 gives 5.
int TGalleryView::CurrentRow() const {
    const QModelIndex current = List->currentIndex();
    return current.isValid() ? Filter->mapToSource(current).row() : -1;
}

// Takes an index of the filtered list; the roles are read through the proxy, so no mapping is
// needed.
void TGalleryView::OpenRow(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    emit OpenTexture(index.data(TGalleryModel::PathRole).toString(),
                     index.data(TGalleryModel::TextureRole).toInt());
}

void TGalleryView::ShowMenu(const QPoint& pos) {
    const QModelIndex index = List->indexAt(pos);
    if (!index.isValid()) {
        return;
    }
    // Makes the clicked item current first, since the compare entry and its enabling below both go
    // by CurrentRow().
    List->setCurrentIndex(index);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Open in File View"), this, [this, index] { OpenRow(index); });
    QAction* compare = menu.addAction(QStringLiteral("Compare with Stock"), this,
                                      [this] { emit CompareTexture(CurrentRow()); });
    compare->setEnabled(Model->Difference(CurrentRow()) != nullptr);
    // The position is in the viewport's coordinates, not the list's. exec returns once the menu
    // closes, so the menu can live on the stack.
    menu.exec(List->viewport()->mapToGlobal(pos));
}

void TGalleryView::UpdateCompareButton() {
    CompareButton->setEnabled(Model->Difference(CurrentRow()) != nullptr);
}

void TGalleryView::ShowProgress(const QString& text, qint64 done, qint64 total) {
    ProgressLabel->setText(text);
    // Byte counts may pass int's range: the bar runs in thousandths.
    ProgressBar->setRange(0, 1000);
    // The product is taken in 64 bits and only the quotient narrowed: 3,000,000,000 of
    // 4,000,000,000 bytes gives 750. A total of zero shows an empty bar instead of dividing by it.
    ProgressBar->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    ProgressBar->show();
    CancelButton->show();
}

// Ends what ShowProgress began: the text stays, while the bar and Cancel go until the next
// ShowProgress.
void TGalleryView::ShowOutcome(const QString& text) {
    ProgressLabel->setText(text);
    ProgressBar->hide();
    CancelButton->hide();
}
