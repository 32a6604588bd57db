#pragma once

// How a batch output resizes each picture, read as a sentence: "Maximum"
// 800 "px" "on" "longer side", with a resolution that turns centimetres,
// millimetres and inches into pixels. OK checks the size against 1 to 10000
// pixels in the unit shown; a resolution of 0 (an emptied field) refuses a
// unit change and OK, as no physical size can be converted with it.

#include "KTBatchOutput.h"
#include "KTDialog.h"

class KTOutputImageSizeDialogPrivate;

class KTOutputImageSizeDialog : public KTDialog
{
    Q_OBJECT

public:
    using Restriction = KTBatchOutputSettings::Restriction;
    using Side = KTBatchOutputSettings::Side;
    using Unit = KTBatchOutputSettings::Unit;

    explicit KTOutputImageSizeDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTOutputImageSizeDialog() override;

    KTBatchOutputSettings::ImageSize GetImageSize() const;
    void SetImageSize(const KTBatchOutputSettings::ImageSize& size);

    Restriction GetRestriction() const;
    Side GetSide() const;
    Unit GetUnit() const;
    double GetSize() const;
    int GetResolution() const;

    void SetRestriction(Restriction restriction);
    void SetSide(Side side);
    void SetUnit(Unit unit);
    void SetSize(double size);
    void SetResolution(int resolution) const;

    static QString GetString(Restriction restriction);
    static QString GetString(Side side);
    static QString GetString(Unit unit);

private slots:
    void OnAccepted();
    void OnRestrictionIndexChanged(int index);
    void OnUnitsChanged(int unit);

private:
    QString ConvertSize(const QString& size, double resolution, int from, int to) const;
    void UpdateSizePresets(int unit);
    // Shows the message that a resolution of at least 1 DPI is needed.
    void RefuseWithoutResolution();

    KTOutputImageSizeDialogPrivate* d;
};
