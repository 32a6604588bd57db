#pragma once

// Edits one layer-style preset: its name, its group and its effects, with
// the selected effect's settings and an unstyled and a styled preview of the
// default picture. The edits live in the dialog's own style proxy and reach
// the preset only when the dialog is accepted.

#include "KTDialog.h"

#include <KTSharedImage.h>

#include <QImage>
#include <QItemSelection>

#include <memory>

class KTBatchPreview;
class KTCommonComboBox;
class KTStyle;
class KTStyleProxy;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QListView;
class QToolButton;

class KTStyleEditDialog : public KTDialog
{
    Q_OBJECT

public:
    // The style is not owned and may be null (then nothing can be edited).
    explicit KTStyleEditDialog(KTStyle* style, QWidget* parent = nullptr);
    ~KTStyleEditDialog() override;

private slots:
    void OnAccepted();
    void OnAddEffect();
    void OnRemoveEffect();
    void OnEffectSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    KTStyle* m_style;
    KTSharedImage<QImage> m_image;
    KTStyleProxy* m_proxy = nullptr;
    QLineEdit* m_pName = nullptr;
    KTCommonComboBox* m_pGroup = nullptr;
    QGroupBox* m_pStyleDetails = nullptr;
    QListView* m_pEffectList = nullptr;
    QToolButton* m_pAddEffect = nullptr;
    QToolButton* m_pRemoveEffect = nullptr;
    QGroupBox* m_pEffectDetails = nullptr;
    QGridLayout* m_pEffectDetailLayout = nullptr;
    KTBatchPreview* m_pCleanPreview = nullptr;
    KTBatchPreview* m_pStyledPreview = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
};
