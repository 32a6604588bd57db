#pragma once

// The transformation a batch applies to every output: whether it is on,
// the angle, the margins, the picture's opacity and blend mode over a
// background (a colour, a pattern or a picture file) with its own opacity
// and size, and a drop shadow. GetTransformation may be read at any time;
// the batch output panel reads it on every DataChanged for its live
// preview. "Reset All" goes back to the record last given to
// SetTransformation. Values outside the form's ranges show, and read back,
// held to them; blend values outside the blend table as "Normal".

#include "KTBatchOutput.h"
#include "KTDialog.h"

class KTOutputTransformationDialogPrivate;

class KTOutputTransformationDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTOutputTransformationDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTOutputTransformationDialog() override;

    void SetTransformation(const KTBatchOutputSettings::Transformation& transformation);
    KTBatchOutputSettings::Transformation GetTransformation() const;

signals:
    void DataChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnPatternChanged(int index);
    void OnShowPatternList(bool show);
    void OnSelectBackgroundColor();
    void OnSelectShadowColor();
    void OnSelectImage();
    void OnBackgroundType(bool checked);
    void OnIntValueChanged(int value);
    void OnShadowEnabled(bool enabled);
    void OnUseTransformation(bool on);
    void OnCustomSizeTypeChanged(bool custom);
    void OnCustomWithChanged(int width);
    void OnCustomHeightChanged(int height);
    void OnResetAll();
    void OnDataChanged();

private:
    static int BlendModeToIndex(unsigned mode);

    KTOutputTransformationDialogPrivate* d;
};
