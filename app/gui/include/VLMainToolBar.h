#pragma once

// The main tool bar: the open-documents list, the New file, Open, Save, New
// batch and Image styles buttons, the quick-export settings button and, at
// the right end, the main window's shortcut bar. A singleton that the main
// window creates and owns.
//
// It keeps its own copy of the quick-export settings, which the export reads:
// renewed by an accepted run of the export settings dialog (announced with
// ExportSettingsAccepted) and at once by preset changes made elsewhere; a
// cancelled run gives the dialog back the rows kept at the last acceptance
// or change, moved along with the presets they named.
//
// Decisions recorded here:
// - The object name "KTMAINTOOLBARMANAGER" is this bar's, on which the main
//   window's saved layout keys; KTMainToolBarManager has a name of its own.
// - SetDocumentList may be called again: the new list takes the old one's
//   place in the holder, the old one is hidden and deleted later.

#include "VLExportSettingsDialog.h"

#include <optional>

#include <QToolBar>

class KTDocumentsComboBox;
class QPushButton;
class QToolButton;
class VLMainToolBarForm;

class VLMainToolBar : public QToolBar
{
    Q_OBJECT

public:
    static void InitInstance(const QString& title, QWidget* parent);
    static VLMainToolBar* Instance();
    static void ReleaseInstance();

    QToolButton* GetNewFileButton() const;
    QToolButton* GetOpenFileButton() const;
    QToolButton* GetSaveFileButton() const;
    QToolButton* GetNewBatchButton() const;
    QToolButton* GetImageStylesButton() const;
    QPushButton* GetExportSettingsButton() const;
    QWidget* GetContent() const;

    KTDocumentsComboBox* GetDocumentList() const;
    void SetDocumentList(KTDocumentsComboBox* list);
    void SetupShortcutBar(QWidget* bar);
    void AdjustToolBar();

    QSize GetExportSize() const;
    int GetExportFileLimit() const;
    QString GetExportFileFormat() const;
    // The settings dialog the export button runs.
    VLExportSettingsDialog* GetExportSettingsDialog();

signals:
    void ExportSettingsAccepted();

private slots:
    void OnExportSettings();
    void OnTopLevelChanged(bool floating);
    void OnExportSettingsChanged();

private:
    VLMainToolBar(const QString& title, QWidget* parent);
    explicit VLMainToolBar(QWidget* parent);
    ~VLMainToolBar() override;
    void Build();
    void TakeExportSettings();

    static VLMainToolBar* m_pInstance;

    QWidget* m_pContent = nullptr;
    VLMainToolBarForm* m_pForm = nullptr;
    KTDocumentsComboBox* m_pDocumentList = nullptr;
    VLExportSettingsDialog m_exportSettingsDialog;
    QSize m_exportSize;
    int m_exportFileLimit = 0;
    QString m_exportFileFormat;
    VLExportSettingsDialog::ExportIndexes m_exportIndexes;
    // The presets those rows named when they were kept: a custom preset the
    // dialog adds in a run that is then cancelled may sort before them.
    std::optional<QSize> m_exportResolutionPreset;
    std::optional<qint64> m_exportSizePreset;
};
