#pragma once

// "Duplicate layer": copies the layer selected in the layers panel (a group
// with everything in it) into the same document, another open document or
// a new one, under a name, opacity and blend mode the user may change. A
// copy into an open document is one undoable "Duplicate layer" on that
// document's history; a copy into a new document is built in a fresh
// document handed to the document manager, with no undo step of its own.
// The copy happens inside OnAccept, before Exec returns.
//
// The copy name follows the destination (each proposes its own) until the
// user types another name; typing the proposal back makes it follow again.
// A layer of a kind the new-document copier does not know (a damaged file
// or undo record) stops the copy: the new document is released and the user
// told "Cannot duplicate the layer."; nothing else changes.

#include <KTDialog.h>

class KTCommonComboBox;
class KTDocumentInterface;
class KTDocumentModel;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class VLDocumentView;

class KTDuplicateLayerDialog : public KTDialog
{
    Q_OBJECT

public:
    KTDuplicateLayerDialog(KTDocumentModel* model, QItemSelectionModel* selection, QWidget* parent = nullptr);
    ~KTDuplicateLayerDialog() override;

    // Copies the single selected layer of the view in place, under its next
    // copy name, without asking; nothing without exactly one selected row.
    static void Duplicate(VLDocumentView* view);

    // The documents of the document area's document windows, in the area's
    // order; other windows (batch views) are skipped.
    static QList<KTDocumentInterface*> GetDocuments();
    // A typed name as it stands; an empty one "Untitled-N", one more than
    // the highest N of the open documents named so.
    static QString AdjustDocumentName(const QString& typed);

public slots:
    void OnAccept();
    void OnDocumentIndexChanged(int index);

private:
    void Setup();
    bool CheckAvailableMemory();
    // False when a member of unknown kind stopped the copy.
    bool DuplicateToNew(uint layer);
    bool NewRasterLayer(uint source, uint target, const QString& name, KTDocumentInterface* from,
                        KTDocumentInterface* to);
    bool NewTextLayer(uint source, uint target, const QString& name, KTDocumentInterface* from,
                      KTDocumentInterface* to);
    bool NewAdjustmentLayer(uint source, uint target, const QString& name, KTDocumentInterface* from,
                            KTDocumentInterface* to);
    bool NewFillLayer(uint source, uint target, const QString& name, KTDocumentInterface* from,
                      KTDocumentInterface* to);
    void SetLayerData(uint source, uint target, uint group, double opacity, uint blendMode,
                      KTDocumentInterface* from, KTDocumentInterface* to);
    VLDocumentView* GetCurrentView(KTDocumentInterface* document) const;
    uint SourceLayer() const;
    KTDocumentInterface* Source() const;

    KTDocumentModel* m_model;
    QItemSelectionModel* m_selection;
    QLabel* m_pSourceName = nullptr;
    QLineEdit* m_pDuplicateName = nullptr;
    QSlider* m_slider = nullptr;
    QSpinBox* m_pOpacity = nullptr;
    KTCommonComboBox* m_pBlendCombo = nullptr;
    KTCommonComboBox* m_pDocumentCombo = nullptr;
    QLineEdit* m_pDocName = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_previousIndex = -1;
    int m_editedIndex = -1;
};
