#pragma once

// "File Info": what is known about a document, read-only: the descriptive
// EXIF entries (title, author, description, copyright), creation and change
// times, file format and writing application on the first tab, the camera
// data (maker, model, focal length, flash, exposure, image size, resolution)
// on the second. Load fills the form once; Save writes nothing back.

#include <KTDialog.h>

class KTDocumentInterface;
class KTFileInfoDialogPrivate;

class KTFileInfoDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTFileInfoDialog(QWidget* parent = nullptr);
    ~KTFileInfoDialog() override;

    // Fills the fields from the document's EXIF list, its canvas size and
    // resolution. Meant to run once per dialog (it replaces the form's
    // placeholders).
    void Load(const KTDocumentInterface* document);
    // Every field is read-only: nothing is written to the document.
    void Save(KTDocumentInterface* document);

private:
    KTFileInfoDialogPrivate* d;
    friend class KTFileInfoDialogPrivate;
};
