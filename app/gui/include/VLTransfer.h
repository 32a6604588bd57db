#pragma once

// The "Transfer" page: opacity and flow jitter, what drives each and their
// minimums; the flow rows can be hidden as a block.

#include "VLBrushPage.h"

struct VLTransferForm;

class VLTransfer : public VLBrushPage
{
    Q_OBJECT

public:
    explicit VLTransfer(QWidget* parent = nullptr);
    ~VLTransfer() override;

    void ReadBrushData(IBrush* brush) override;
    void SetEnabled(bool enabled) override;

    // Shows or hides the flow block; the brush and the enabled states stay.
    void SetFlowVisibility(bool visible);

private slots:
    void OnOpacityJitterChanged(int value);
    void OnControlOpacityChanged(int index);
    void OnMinimumOpacityChanged(int value);
    void OnFlowJitterChanged(int value);
    void OnControlFlowChanged(int index);
    void OnMinimumFlowChanged(int value);

private:
    void ConnectData();
    void DisconnectData();

    VLTransferForm* m_form;
};
