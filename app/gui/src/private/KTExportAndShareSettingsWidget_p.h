/*
 * Backs a settings page with two preset lists, one of resolutions and one of byte sizes, each with
 * its own model, add, edit and delete buttons and a delete action. The find and insert helpers
 * turn a value into a row number, and the button update takes its list and controls as arguments,
 * so it can serve either list.
 */
#pragma once

#include "KTExportAndShareSettingsWidget.h"

#include <QStandardItemModel>

class QAction;
class QLabel;
class QListView;
class QPushButton;

class KTExportAndShareSettingsWidget::Private
{
public:
    // Entries move between rows by drag; nothing drops onto an entry.
    class StandardItemModel : public QStandardItemModel
    {
    public:
        using QStandardItemModel::QStandardItemModel;
        // For a drop between two rows Qt asks for the flags of their parent, here the invalid root
        // index, so that index counts as well.
        Qt::ItemFlags flags(const QModelIndex& index) const override;
    };

    explicit Private(KTExportAndShareSettingsWidget* owner);

    void BuildForm();
    void InitResolutionModel();
    void InitSizeModel();
    int FindResolutionRow(const QSize& size) const;
    int FindSizeRow(qint64 bytes) const;
    int ResolutionInsertRow(const QSize& size) const;
    int SizeInsertRow(qint64 bytes) const;
    void Apply();

    // The one selected row of a list, or -1.
    static int SingleSelectedRow(QListView* view);
    // Asks before a removal: true for "Yes, remove".
    bool ConfirmRemoval(const QString& title, const QString& text);
    void Warn(const QString& text);
    void UpdateButtons(QListView* view, QPushButton* edit, QPushButton* remove, QAction* deleteKey);

    KTExportAndShareSettingsWidget* q;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QListView* m_pResolution = nullptr;
    QListView* m_pSize = nullptr;
    QPushButton* m_pAddResolution = nullptr;
    QPushButton* m_pEditResolution = nullptr;
    QPushButton* m_pDelResolution = nullptr;
    QPushButton* m_pAddSize = nullptr;
    QPushButton* m_pEditSize = nullptr;
    QPushButton* m_pDelSize = nullptr;
    QAction* m_pDeleteResolution = nullptr;
    QAction* m_pDeleteSize = nullptr;
    StandardItemModel* m_pResolutionModel = nullptr;
    StandardItemModel* m_pSizeModel = nullptr;
};
