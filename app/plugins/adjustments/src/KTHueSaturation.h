#pragma once

// Hue Saturation: its widget's record (hue, saturation, lightness,
// colorize) in role 1, applied by the image library's HSL transformation.

#include "KTTransformingAdjustment.h"

#include <KTHueSaturationTransformation.h>

class QSignalMapper;

class KTHueSaturation : public KTTransformingAdjustment<KTHueSaturationTransformation>
{
    Q_OBJECT

public:
    explicit KTHueSaturation(QObject* parent = nullptr);
    ~KTHueSaturation() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // Four qint32 from an import: hue, saturation, lightness and the
    // colorize flag (on only for 1).
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override;
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    KTHueSaturationTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionUID);

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};
