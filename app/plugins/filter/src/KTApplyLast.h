#pragma once

// The Filter menu's first entry: applies the last accepted filter again
// with the parameters accepted then, without showing its dialog.

#include "KTFilter.h"

#include <QPointer>

namespace Filter {

class KTApplyLast : public KTFilter
{
    Q_OBJECT

public:
    explicit KTApplyLast(QObject* parent = nullptr);
    ~KTApplyLast() override;

    // The first object made; null when there is none.
    static KTApplyLast* Instance();

    void SetLastFilter(KTFilter* filter);
    KTFilter* GetLastFilter() const { return m_filter; }
    QAction* GetAction() const { return m_action; }

    int GetFlags() const override { return 0; }
    QWidget* CreateWidget(const QString&) override { return nullptr; }
    bool CanApply() const override;
    void CreateActions() override;
    void UpdateActionState() override;
    int GetMemoryFactor() const override { return 2; }

public slots:
    void OnFilterDestroyed();

private:
    QPointer<KTFilter> m_filter;
    QAction* m_action = nullptr;
};

} // namespace Filter
