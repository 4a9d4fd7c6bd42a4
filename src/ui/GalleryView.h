#pragma once
// TGalleryView: the textures of a game folder as thumbnails, by file, with the filters above
// them (a file or rectangle name, form, size, changed only) and the index's progress and its
// Cancel button below. A double-click, Enter or the menu's "Open in File View" asks for the
// file at that texture (OpenTexture); "Compare with Stock" asks for the compare view of a
// changed texture (CompareTexture).

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QProgressBar;
class QPushButton;
class TGalleryFilter;
class TGalleryModel;

class TGalleryView : public QWidget {
    Q_OBJECT
public:
    explicit TGalleryView(QWidget* parent = nullptr);

    TGalleryModel* const Model;
    TGalleryFilter* const Filter;

    QLineEdit* FilterEdit = nullptr;
    QComboBox* FormBox = nullptr; // any form, paletted, direct colour
    QComboBox* SizeBox = nullptr; // any size, 256 x 256, 128 x 128
    QCheckBox* ChangedOnlyBox = nullptr;
    QPushButton* CompareButton = nullptr;
    QListView* List = nullptr;
    QLabel* ProgressLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* CancelButton = nullptr;

    // The model row of the current thumbnail, or -1.
    int CurrentRow() const;
    // Shows a run's progress (busy: Cancel offered) or its outcome.
    void ShowProgress(const QString& text, qint64 done, qint64 total);
    void ShowOutcome(const QString& text);

signals:
    void OpenTexture(const QString& path, int texture);
    void CompareTexture(int row);
    void CancelRequested();

private:
    void OpenRow(const QModelIndex& index);
    void ShowMenu(const QPoint& pos);
    void UpdateCompareButton();
};
