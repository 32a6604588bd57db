#pragma once

// The preferences page of the export presets: the dimension and the
// size-on-disk presets side by side, with add, edit, remove (asking first)
// and reordering by drag. Every change stays on the page until Accept writes
// both lists into the presets in the page's order; Reject does nothing.

#include <QItemSelection>
#include <QWidget>

class KTExportAndShareSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KTExportAndShareSettingsWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTExportAndShareSettingsWidget() override;

    void Accept();
    void Reject();

    class Private;

private slots:
    void OnAddResolution();
    void OnAddSize();
    void OnEditResolution();
    void OnEditSize();
    void OnRemoveResolution();
    void OnRemoveSize();
    void OnResolutionDblClicked(const QModelIndex& index);
    void OnSizeDblClicked(const QModelIndex& index);
    void OnResolutionSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnSizeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    Private* d;
};
