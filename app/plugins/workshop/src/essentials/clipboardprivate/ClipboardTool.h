#pragma once

// The Edit menu's Copy, Copy Merged, Cut and Paste, the "Paste as" submenu
// and the clipboard history that the layers panel lists with its four
// buttons. Copy puts the selected pixels of the current layer (or of the
// merged image) into the history at full size and, at most 5000 pixels a
// side, onto the system clipboard; images other programs put there come in
// as "Imported N" entries. Paste takes the current entry into the current
// layer, its mask, a new layer or a new document, each as one undo step.
//
// Decisions recorded here:
// - Cut is offered on raster layers only: a text or fill layer makes its
//   pixels again from its text or fill, so a cut there would not last.
// - Cut and Paste refuse a layer locked entirely or for image pixels.
// - An image from another program is sized before it is decoded; one beyond
//   the largest canvas or the memory check adds nothing, silently.
// - Entries made here are named "Copy N", imports "Imported N".
// - A document closed while a delayed copy or cut is pending drops it.
// - A delayed cut holds its document's history until its step is pushed:
//   an undo or redo that comes within the delay moves after the cut.

#include "IDocumentViewTool.h"
#include "KTShortcut.h"
#include "KestUndoStack.h"

#include <VLImage.h>

#include <QList>
#include <QMenu>
#include <QModelIndex>
#include <QObject>
#include <QPointer>

class IDocumentView;
class KTDocumentInterface;
class KestUndoStack;
class MainMenuActionEntry;
class QAction;
class QImage;
class QItemSelectionModel;
class QMimeData;
class QStandardItemModel;
class VLDocumentView;

struct ClipboardEntry
{
    VLImageRGBA32 image;
    QString name;
    // CRC-32 of an imported image's bytes; 0 for copies made here.
    int checksum = 0;
};

class IClipboardInterface
{
public:
    virtual ~IClipboardInterface() = default;
    virtual void SetModels(QStandardItemModel* model, QItemSelectionModel* selection) = 0;
    virtual QList<QAction*> GetPasteActions() const = 0;
};

#define IClipboardInterface_iid "IClipboardInterface/1.0"
Q_DECLARE_INTERFACE(IClipboardInterface, IClipboardInterface_iid)

class ClipboardTool : public QObject, public IClipboardInterface, public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(IClipboardInterface IDocumentViewTool)

public:
    enum ActionId
    {
        CopyAction,
        CopyMergedAction,
        CutAction,
        PasteAction,
        NewImageAction,
        NewLayerAction,
        PasteAsNewImageAction,
        DeleteAction,
        CopyToSystemAction,
        ActionCount
    };

    explicit ClipboardTool(QObject* parent = nullptr);
    ~ClipboardTool() override;

    void SetDocumentView(IDocumentView* view) override;
    void SetModels(QStandardItemModel* model, QItemSelectionModel* selection) override;
    QList<QAction*> GetPasteActions() const override;
    bool CanChangeDocumentState() const { return false; }
    void DocumentStateChanged();

    QAction* GetAction(ActionId id) const { return m_actions[id]; }
    QMenu* GetPasteAsMenu() const { return m_pasteAsMenu; }
    const QList<ClipboardEntry>& GetEntries() const { return m_entries; }
    QStandardItemModel* GetHistoryModel() const { return m_model; }
    QItemSelectionModel* GetHistorySelection() const { return m_selection; }
    int GetCurrentRow() const { return m_currentRow; }
    bool IsPending() const { return m_pending; }
    // Runs the delayed copy or cut now, as the delay timer would.
    void FinishDelay();

    // The downscaled copy of an image that fits within size x size.
    static QImage ScaleToFit(const VLImageRGBA32& image, int size);

public slots:
    void StartCopy();
    void StartCopyMerged();
    void StartCut();
    void Copy();
    void Cut();
    void Paste();
    void PasteAsNew();
    void PasteAsNewLayer();
    void Delete();
    void DataChanged();
    void CurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void OnCopyToSystemClipboard();
    void SelectionChanged();
    void PasteAsMenuAboutToShow();
    void CurrentLayerChanged(const QModelIndex& current, const QModelIndex& previous);
    void DocumentLocked();
    void DocumentUnlocked();
    void OnMaskSelectionChanged(bool selected);
    void OnLayerSelectionChanged(bool selected);

protected:
    void timerEvent(QTimerEvent* event) override;
    virtual void StartDelay(int ms);
    virtual void RestartDelay(int ms);
    virtual void StopDelay();

private slots:
    void OnPasteTriggered();
    void OnDocumentAboutToClose();

private:
    void CreateActions();
    void Follow(bool on);
    int CurrentLayerIndex() const;
    bool IsMaskTarget(int index) const;
    void UpdateCopyActions();
    void UpdatePasteActions(bool hasEntries);
    void RefreshPasteActions();
    bool CheckMemory(quint64 bytes) const;
    bool LockRefuses(int index) const;
    void AddEntry(const VLImageRGBA32& image, const QString& name, int checksum, const QIcon& icon);
    void MakeCurrent(int row);
    QString MakeEntryName(const VLImageRGBA32& image, bool imported) const;
    bool IsNewImage(const QImage& image, int checksum) const;
    // The image another program offers, sized before it is decoded; null
    // when there is none or it is refused.
    QImage ReadForeignImage(const QMimeData* mime) const;
    void PasteIntoMask(int index);
    void ToSystemClipboard(const QImage& image);

    QList<ClipboardEntry> m_entries;
    QStandardItemModel* m_model = nullptr;
    QItemSelectionModel* m_selection = nullptr;
    int m_currentRow = -1;

    QPointer<IDocumentView> m_view;
    QPointer<KTDocumentInterface> m_document;
    QPointer<VLDocumentView> m_documentView;
    QPointer<QItemSelectionModel> m_layerSelection;
    QPointer<QObject> m_layersModel;
    QPointer<KestUndoStack> m_history;

    QAction* m_actions[ActionCount] = {};
    // The window may take the menu and the key objects with it first.
    QPointer<QMenu> m_pasteAsMenu;
    QAction* m_separator = nullptr;
    QList<QAction*> m_pasteActions;
    QList<QPointer<KTShortcut>> m_shortcuts;
    QList<MainMenuActionEntry*> m_menuEntries;
    bool m_filed = false;

    bool m_merged = false;
    bool m_cut = false;
    bool m_ownCopy = false;
    bool m_removingRow = false;
    int m_timerId = -1;
    bool m_pending = false;
    // The history of the document a delayed cut works on, from the cut's
    // trigger to its step.
    KestHistoryHold m_cutHold;
};
