#pragma once

// The view of one batch document in the document area, beside the document
// windows. Its window title is its document's name: taking a document and
// every rename of it set the title and emit TitleUpdated. Close is the
// view's request to its container (a tab or a sub-window) to close it,
// through the same close question as a document window.
//
// The view owns the document it shows and deletes it with itself; a
// document replaced by SetDocument is left to the caller.

#include <QWidget>

#include <memory>

class KTBatchDocument;
class KTBatchViewPrivate;

class KTBatchView : public QWidget
{
    Q_OBJECT

public:
    explicit KTBatchView(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTBatchView() override;

    KTBatchDocument* GetDocument() const;
    void SetDocument(KTBatchDocument* document);

signals:
    void TitleUpdated(const QString& title);
    // Asks the container to close the view; the view never emits it itself.
    void Close();

private slots:
    void OnDocumentNameChanged(const QString& name);

private:
    friend class KTBatchViewPrivate;
    std::unique_ptr<KTBatchViewPrivate> d;
};
