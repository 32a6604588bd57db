#pragma once

// The base of every general tool of the workshop container. The container
// creates the tools in a fixed order, calls Initialize on each once all are
// registered, LoadSettings once all are initialised, SaveSettings before it
// unregisters them, and forwards the interface's readiness, the current
// document window (OnDocumentDeactivated / OnDocumentActivated), the
// document's state changes and, after activation, lock and unlock,
// UpdateState. Every base body does nothing.
//
// A tool whose Initialize or LoadSettings throws is logged and left out by
// the container; the others load.

#include <QObject>
#include <QString>
#include <QVariant>

class KTDocumentViewAdapter;
class VLDocumentView;
class VLDocumentWidget;

class VLGeneralTool : public QObject
{
    Q_OBJECT

public:
    VLGeneralTool(const QString& id, const QString& name, const QString& translatableName, int number,
                  QObject* parent = nullptr);
    ~VLGeneralTool() override;

    virtual int GetInterfaceType() const;
    virtual QString GetName() const;
    virtual QString GetTranslatableName() const;
    virtual int GetNumber() const;
    virtual QString GetID() const;
    virtual void Initialize();
    virtual void SaveSettings();
    virtual void LoadSettings();
    virtual void OnUIReady();
    virtual void UpdateState();
    virtual void OnDocumentStateChanged(int state);
    virtual void OnDocumentActivated();
    virtual void OnDocumentDeactivated();

    // The current document window, null when none is.
    VLDocumentWidget* GetDocumentWidget() const;
    // 1 + the row of the single selected layer row; -1 unless exactly one
    // row is selected.
    int GetCurrentLayerIndex() const;
    // The 1-based index of the group holding a layer-list row; 0 when none
    // or for a row outside the list.
    int GetGroupOfRow(int row) const;

    // The container's hand-over of the current window's adapter (null for
    // none): deactivation of the old document, the change, activation of
    // the new one, then UpdateState.
    void SetCurrentDocument(KTDocumentViewAdapter* adapter);
    KTDocumentViewAdapter* GetCurrentAdapter() const;

    // A stored integer setting; a stored value that is no number is logged
    // and the default is taken.
    static int ReadIntSetting(const QString& key, int defaultValue);

protected:
    // Between the old document's deactivation and the new one's activation.
    virtual void OnCurrentDocumentChanged(KTDocumentViewAdapter* previous);

private:
    QString m_id;
    QString m_name;
    QString m_translatableName;
    int m_number;
    KTDocumentViewAdapter* m_adapter = nullptr;
};
