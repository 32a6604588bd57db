#pragma once

// Selective colour: the nine-range correction list (SelectiveParamsList)
// in role 1, applied by the image library's selective colour
// transformation.

#include "KTMenuAdjustment.h"
#include "KTTransformingAdjustment.h"

#include <VLSelectiveColorsTransformation.h>

class VLSelectiveColors : public KTMenuAdjustment<KTTransformingAdjustment<VLSelectiveColorsTransformation>>
{
    Q_OBJECT

public:
    explicit VLSelectiveColors(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    VLSelectiveColorsTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnParamChangedFromUser(QString sessionID);
};
