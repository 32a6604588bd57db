#pragma once

// The Adjust menu's first entry, "Last adjustment": repeats the adjustment
// last applied, through its dialog with the values applied then, or its
// one-shot command. It has no session, widget or job of its own.

#include "KTImageAdjustment.h"

#include <QPointer>

namespace Adjustment {

class KTApplyLast : public KTImageAdjustment
{
    Q_OBJECT

public:
    explicit KTApplyLast(QObject* parent = nullptr);
    ~KTApplyLast() override;

    // The first object made; null when there is none.
    static KTApplyLast* Instance();

    // Names the adjustment the entry repeats (null: none).
    void SetLastAdjustment(KTImageAdjustment* adjustment);
    KTImageAdjustment* GetLastAdjustment() const { return m_remembered; }
    QAction* GetAction() const { return m_action; }

    int GetFlags() const override { return 0; }
    QWidget* CreateWidget(const QString&) override { return nullptr; }
    bool CanApply() const override;
    void CreateActions() override;
    void UpdateActionState() override;

public slots:
    void OnAdjustmentDestroyed();

private:
    QPointer<KTImageAdjustment> m_remembered;
    QAction* m_action = nullptr;
};

} // namespace Adjustment
