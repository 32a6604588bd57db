#pragma once

// The working ICC profile of a batch output, chosen among the RGB profiles
// of the colour management. The output keeps the profile as its bytes; a
// stored profile is recognised by its description (a later match wins), and
// one that no loaded profile describes shows the working profile.

#include "KTDialog.h"

#include <QByteArray>

class KTCommonComboBox;
class QDialogButtonBox;

class KTBatchAdvancedOutputDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTBatchAdvancedOutputDialog(const QByteArray& profile, QWidget* parent = nullptr);
    ~KTBatchAdvancedOutputDialog() override;

    // The bytes of the chosen profile.
    QByteArray GetICCProfile() const;
    // The bytes of the working RGB profile.
    static QByteArray GetWorkingICCProfile();

private:
    KTCommonComboBox* m_pICCProfileList = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
};
