/*
 * Build takes the content widget, while the layout, document list, buttons and spacer are plain
 * pointers that are null in a fresh form, so nothing may go through them before Build has run.
 */
#pragma once

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QToolButton;
class QWidget;

// The main tool bar's form, built on its content widget.
class VLMainToolBarForm
{
public:
    void Build(QWidget* content);

    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* m_pDocumentListWidget = nullptr;
    QToolButton* m_pCreateFileButton = nullptr;
    QToolButton* m_pOpenFileButton = nullptr;
    QToolButton* m_pSaveFileButton = nullptr;
    QToolButton* m_pBatchProcessingButton = nullptr;
    QToolButton* m_pImageStylesButton = nullptr;
    QPushButton* m_pExportSettingsButton = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
};
