#pragma once

// What the dynamics pages of the brush settings share: the current brush
// (not owned), the three signals, and the part of the brush a page edits,
// reached by a dynamic cast. A brush without the part leaves the page idle.
//
// Handed no brush, a page forgets the one it had: the brush tool destroys a
// removed brush right after telling the panel, so keeping it would let the
// next edit reach freed memory. The controls keep what they show and their
// edits then reach nothing.

#include "IBrush.h"

#include <QWidget>


class VLBrushPage : public QWidget
{
    Q_OBJECT

public:
    explicit VLBrushPage(QWidget* parent = nullptr);
    ~VLBrushPage() override;

    // A new brush becomes current and is read; the current one again does
    // nothing; null forgets the current brush.
    void SetCurrentBrush(IBrush* brush);
    IBrush* GetCurrentBrush() const { return m_brush; }
    virtual void ReadBrushData(IBrush* brush) = 0;
    virtual void SetEnabled(bool enabled) = 0;

signals:
    void BrushParameterChanged(IBrush* brush);
    void SignalSetCurrentBrush(IBrush* brush);
    void EnabledDynamics(bool enabled);

protected:
    template <class Part> Part* CurrentPart() const { return dynamic_cast<Part*>(m_brush); }
    // SetEnabled of the page's part, announced; nothing without it.
    template <class Part> void EnablePart(bool enabled)
    {
        if (Part* part = CurrentPart<Part>()) {
            part->SetEnabled(enabled);
            emit BrushParameterChanged(m_brush);
        }
    }
    void Announce() { emit BrushParameterChanged(m_brush); }

private:
    IBrush* m_brush = nullptr;
};
