#pragma once

// The layers panel (layers, channels and paths tabs). One exists while the
// main window shows its panels; the document views reach it through
// GetInstance to block reordering while a tool works, and to disable the
// image style controls while a preview runs.
//
// Until the panel's lists land, the object keeps the three switches the
// views set, so their callers and tests work against the final interface.

#include <QWidget>

class QMenu;

class LayersWidget : public QWidget
{
    Q_OBJECT

public:
    // The new panel becomes the instance; a second one replaces the first.
    explicit LayersWidget(QWidget* parent = nullptr);
    ~LayersWidget() override;

    // Null while no panel exists.
    static LayersWidget* GetInstance();

    void BlockLayerOrderOperations(bool block);
    void BlockPathOrderOperations(bool block);
    void BlockStylization(bool block);
    // The menu of filters the layer list offers; none until the list lands.
    QMenu* GetFiltersMenu() const { return nullptr; }

    bool IsLayerOrderBlocked() const { return m_layerOrderBlocked; }
    bool IsPathOrderBlocked() const { return m_pathOrderBlocked; }
    bool IsStylizationBlocked() const { return m_stylizationBlocked; }

public slots:
    void OnBlockStylization(bool block) { BlockStylization(block); }

private:
    bool m_layerOrderBlocked = false;
    bool m_pathOrderBlocked = false;
    bool m_stylizationBlocked = false;

    static LayersWidget* s_instance;
};
