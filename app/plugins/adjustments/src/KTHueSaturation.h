#pragma once

// Hue Saturation: its widget's record (hue, saturation, lightness,
// colorize) in role 1, applied by the image library's HSL transformation.

#include "KTMenuAdjustment.h"
#include "KTRecordAdjustment.h"

#include <KTHueSaturationTransformation.h>
#include <KTHueSaturationWidget.h>

class KTHueSaturation : public KTMenuAdjustment<KTRecordAdjustment<KTHueSaturationTransformation, KTHueSaturationWidget>>
{
    Q_OBJECT

public:
    explicit KTHueSaturation(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    // Four qint32 from an import: hue, saturation, lightness and the
    // colorize flag (on only for 1).
    bool SetValue(const QString& session, const QByteArray& value) override;
    void CreateActions() override;
    KTHueSaturationTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnParamChangedFromUser(QString sessionUID) { ParamChangedFromUser(sessionUID); }
};
