#pragma once

// Selective colour: the nine-range correction list (SelectiveParamsList)
// in role 1, applied by the image library's selective colour
// transformation.

#include "KTTransformingAdjustment.h"

#include <VLSelectiveColorsTransformation.h>

class QSignalMapper;

class VLSelectiveColors : public KTTransformingAdjustment<VLSelectiveColorsTransformation>
{
    Q_OBJECT

public:
    explicit VLSelectiveColors(QObject* parent = nullptr);
    ~VLSelectiveColors() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    VLSelectiveColorsTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID);

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};
