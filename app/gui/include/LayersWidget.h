#pragma once

// The layers panel (layers, channels and paths tabs). One exists while the
// main window shows its panels; the document views reach it through
// GetInstance to block reordering while a tool works, and to disable the
// image style controls while a preview runs.
//
// This first form shows the layers list on a "Layers" tab and the channels
// of the bound view's document on a "Channels" tab.

#include <QPointer>
#include <QWidget>

class QMenu;
class KTChannelsListView;
class KTLayersListView;
class KTDocumentInterface;
class QTabWidget;
class VLDocumentView;

class LayersWidget : public QWidget
{
    Q_OBJECT

public:
    // The new panel becomes the instance; a second one replaces the first.
    explicit LayersWidget(QWidget* parent = nullptr);
    ~LayersWidget() override;

    // Null while no panel exists.
    static LayersWidget* GetInstance();

    // Binds both lists to the view, or unbinds them with null.
    void setDocumentView(VLDocumentView* view);
    VLDocumentView* GetDocumentView() const;
    KTLayersListView* GetLayersList() const { return m_layers; }
    KTChannelsListView* GetChannelsList() const { return m_channels; }
    QTabWidget* GetTabs() const { return m_tabs; }

    void BlockLayerOrderOperations(bool block);
    void BlockPathOrderOperations(bool block);
    void BlockStylization(bool block);
    // The menu of filters the layers panel offers; none until the panel has one.
    QMenu* GetFiltersMenu() const { return nullptr; }

    bool IsLayerOrderBlocked() const { return m_layerOrderBlocked; }
    bool IsPathOrderBlocked() const { return m_pathOrderBlocked; }
    bool IsStylizationBlocked() const { return m_stylizationBlocked; }

signals:
    void LoadImageToLayer(uint layer);
    void LoadImageToMask(uint layer);

public slots:
    void OnBlockStylization(bool block) { BlockStylization(block); }

private:
    bool m_layerOrderBlocked = false;
    bool m_pathOrderBlocked = false;
    bool m_stylizationBlocked = false;
    QTabWidget* m_tabs = nullptr;
    KTLayersListView* m_layers = nullptr;
    KTChannelsListView* m_channels = nullptr;
    QPointer<KTDocumentInterface> m_channelDocument;
    QPointer<VLDocumentView> m_view;

    static LayersWidget* s_instance;
};
