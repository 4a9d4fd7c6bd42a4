#pragma once
// TMemo: the multi-line report field. The program writes it line by line (Clear, Add) and
// groups changes in batches (BeginUpdate/EndUpdate) so the display is updated once, at the
// end; the user may edit the text, which nothing reads back. Enter adds no line and goes on to
// the window, where it reaches the default button (Ctrl+Enter still breaks the line). Tab
// moves the focus on, as in the window's other controls. Files dropped on it are not taken as
// text: the drop goes on to the window, which opens the file.

#include <QPlainTextEdit>
#include <QStringList>

class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    // The lines as shown (or as they will be shown when the current batch ends). An empty
    // text has no lines.
    QStringList Lines() const;
    void Clear();
    // Adds line after the last one; the lines before it are not set again.
    void Add(const QString& line);
    void BeginUpdate();
    void EndUpdate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    QStringList ShownLines() const;
    void AppendShown(const QString& lines);
    void ReplaceShown(const QString& lines);

    int updateCount_ = 0;
    // The current batch: whether it starts from an empty memo, and the lines it adds.
    bool batchCleared_ = false;
    QStringList batchLines_;
};
