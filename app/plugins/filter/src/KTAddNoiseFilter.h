#pragma once

// Add noise: seeded noise over the selected raster layer (inside the
// selection) through the filter dialog. No job: it is no layer effect.

#include "KTFilter.h"

class QSignalMapper;

class KTAddNoiseFilter : public KTFilter
{
    Q_OBJECT

public:
    explicit KTAddNoiseFilter(QObject* parent = nullptr);
    ~KTAddNoiseFilter() override;

    int GetFlags() const override { return HasDialog; }
    int GetMemoryFactor() const override { return 4; }
    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    void UpdateActionState() override;
    void CreateActions() override;

    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(const QString& sessionID);

private:
    QSignalMapper* m_mapper = nullptr;
    QAction* m_action = nullptr;
};
