#pragma once

// The combo box of the open documents and batch documents in the main tool
// bar. Each entry carries, by role, a name (display), a thumbnail
// (decoration, a QImage whose device pixel ratio counts), a check state, an
// information line (UserRole + 1) and a pointer to the document
// (UserRole + 2) or batch document (UserRole + 3) it stands for, not owned:
// the host removes an entry before its document goes. KTDocumentItemDelegate
// paints them. The pop-up's footer holds the "Select all:" box, which
// checks or unchecks every entry and shows whether none, some or all are
// checked.
//
// Decisions recorded here:
// - The combo box owns its delegate.
// - The pop-up list shows thumbnails 30 pixels high (43 x 30 boxes).
// - IndexOf(null) is -1: an entry without a document is no match for "no
//   document".
// The main tool bar and its manager place, hide and delete the box.

#include "KTComboBox.h"

#include <QImage>

class KTBatchDocument;
class KTDocumentInterface;
class QCheckBox;

class KTDocumentsComboBox : public KTComboBox
{
    Q_OBJECT

public:
    explicit KTDocumentsComboBox(QWidget* parent = nullptr);
    ~KTDocumentsComboBox() override;

    // These writes leave the Select all box as it is.
    void SetDocumentName(int index, const QString& name);
    void SetThumbnail(int index, const QImage& thumbnail);
    void SetDocumentInfo(int index, const QString& info);
    void SetDocumentPointer(int index, KTDocumentInterface* document);
    void SetBatchPointer(int index, KTBatchDocument* document);
    // The Select all box follows.
    void SetChecked(int index, bool checked);

    QString GetDocumentName(int index) const;
    QString GetDocumentInfo(int index) const;
    QImage GetThumbnail(int index) const;
    KTDocumentInterface* GetDocumentPointer(int index) const;
    KTBatchDocument* GetBatchPointer(int index) const;
    bool IsChecked(int index) const;
    int IndexOf(KTDocumentInterface* document) const;
    int IndexOf(KTBatchDocument* document) const;

private slots:
    void OnCheckChanged(int state);
    void OnDataChanged(int first, int last);
    void OnItemRemoves(int index);

private:
    QCheckBox* GetCheckBox() const;
    void SetDataQuietly(int index, const QVariant& value, int role);
    int IndexOfPointer(const void* pointer, int role) const;
};
