#pragma once

// Layer > New adjustment layer: one entry per registered adjustment that may
// live as an adjustment layer, sorted by text (by code unit), repeated in
// the layers panel's adjustment-layer menu and following the adjustment
// registry while the program runs. An entry inserts its adjustment layer
// above the current layer as one undo step ("New adjustment layer"), with a
// mask of the selection when there is one, opens its editor in the layers
// panel and sends "layer_new_adjustment_layer" with the adjustment's type.
// The entries are enabled while a document window is current and its
// document is not locked.

#include "VLGeneralTool.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

class VLAdjustment;

class VLAdjustmentLayerAction : public QAction
{
    Q_OBJECT

public:
    VLAdjustmentLayerAction(const QString& text, const QString& id, VLAdjustment* adjustment)
        : QAction(text, nullptr), m_id(id), m_adjustment(adjustment)
    {
    }
    QString GetID() const { return m_id; }
    VLAdjustment* GetAdjustment() const { return m_adjustment; }

private:
    QString m_id;
    VLAdjustment* m_adjustment;
};

class VLAdjustmentLayerMenu : public VLGeneralTool
{
    Q_OBJECT

public:
    explicit VLAdjustmentLayerMenu(QObject* parent = nullptr);
    ~VLAdjustmentLayerMenu() override;

    void Initialize() override;
    void UpdateState() override;

    QMenu* GetMenu() const { return m_menu; }

public slots:
    void OnRegistered(QString id, VLAdjustment* adjustment);
    void OnUnregistred(QString id, VLAdjustment* adjustment);
    void OnCreateAdjustment(QAction* action);

private:
    QPointer<QMenu> m_menu;
    bool m_enabled = false;
};
