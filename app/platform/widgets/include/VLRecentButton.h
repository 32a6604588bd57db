#pragma once

// A picture with a caption under it, the picture being a checkable tool
// button (the batch view's style buttons, one per style preset). The
// constructor takes the picture, the caption, the size of the picture area
// and the gap in pixels between the picture and the caption. The inner tool
// button (GetToolButton) is what a QButtonGroup takes; the widget forwards
// checkable and checked to it and emits buttonClicked() when it is clicked.
// A button carries the model index of what it stands for (SetIndex), kept
// as a persistent index so that it can be found again after rows move. The
// caption is elided to the picture's width, with the whole name as tool tip.

#include <QImage>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QWidget>

class QLabel;
class QToolButton;

class VLRecentButton : public QWidget
{
    Q_OBJECT

public:
    VLRecentButton(const QImage& image, const QString& caption, const QSize& pictureSize, int spacing,
                   QWidget* parent = nullptr);

    void SetFileName(const QString& caption);
    QString GetFileName() const { return m_caption; }
    void SetImage(const QImage& image);
    QImage GetImage() const { return m_image; }
    void SetIndex(const QModelIndex& index);
    QModelIndex GetIndex() const { return m_index; }

    void setCheckable(bool checkable);
    bool isCheckable() const;
    void setChecked(bool checked);
    bool isChecked() const;

    QToolButton* GetToolButton() const { return m_button; }
    QLabel* GetCaptionLabel() const { return m_label; }

signals:
    void buttonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void UpdateCaption();

    QToolButton* m_button;
    QLabel* m_label;
    QSize m_pictureSize;
    QString m_caption;
    QImage m_image;
    QPersistentModelIndex m_index;
};
