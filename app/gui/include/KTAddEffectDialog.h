#pragma once

// Lets the user pick one registered adjustment or filter that may serve as a
// layer effect (flag 4), listed by name.

#include "KTDialog.h"

class KTCommonComboBox;
class QDialogButtonBox;

class KTAddEffectDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTAddEffectDialog(QWidget* parent = nullptr);
    ~KTAddEffectDialog() override;

    // The chosen effect's identifier; empty when the list is.
    QString GetEffectUID() const;
    void RemoveEffect(const QString& identifier);

private:
    KTCommonComboBox* m_pEffects;
    QDialogButtonBox* m_pButtonBox;
};
