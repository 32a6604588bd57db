#pragma once

// The picture beside the open choosers: the file under the cursor, made by
// the program's preview source on the global thread pool. One file is made
// at a time; files chosen while one is being made merge into the one made
// next, so running down a long folder with the arrow keys queues nothing.
// The file in hand is stopped as soon as another is chosen. The pane stops
// and waits for the file in hand when it goes (the source may use code that
// is unloaded after the chooser).

#include "VLFileDialog.h"

#include <QLabel>
#include <QString>

#include <memory>

class VLFilePreview : public QLabel
{
    Q_OBJECT
public:
    explicit VLFilePreview(VLFileDialog::PreviewSource source, QWidget* parent = nullptr);
    ~VLFilePreview() override;

    // A file to show; an empty path, or a folder, shows nothing.
    void Show(const QString& path);
    // The file shown now (empty while nothing or "No preview" shows).
    QString Shown() const { return m_shown; }

    static constexpr int Side = 256;

signals:
    // A file's picture, or its lack, has been put up.
    void Updated(const QString& path);

private:
    struct Task;

    void Start(const QString& path);
    void Finished(const QString& path, const QImage& image);

    VLFileDialog::PreviewSource m_source;
    std::shared_ptr<Task> m_running;
    QString m_wanted;
    QString m_shown;
};
