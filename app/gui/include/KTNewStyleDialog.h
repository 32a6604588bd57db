#pragma once

// Asks for the name and group of a new layer-style preset; refuses, with a
// message, a name another preset has. The caller makes the preset from
// GetName and GetSelectedGroup after an accepted run.

#include "KTDialog.h"

class KTCommonComboBox;
class QDialogButtonBox;
class QLineEdit;

class KTNewStyleDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTNewStyleDialog(QWidget* parent = nullptr);
    ~KTNewStyleDialog() override;

    QString GetName() const;
    void SetName(const QString& name);
    void SelectNameText();
    // The identifier of the chosen group; empty when there is none.
    QString GetSelectedGroup() const;
    void SetCurrentGroup(const QString& identifier);

public slots:
    void Accept() override;

private:
    QLineEdit* m_pStyleName;
    KTCommonComboBox* m_pGroup;
    QDialogButtonBox* m_pButtonBox;
};
