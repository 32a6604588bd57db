#pragma once

// Support of the brush settings page tests: real brushes of the engine's
// factory, and a brush of the engine that counts the writes of the basic
// settings and can answer fractional minimums (which the setters, taking
// whole percents, cannot store).

#include "IBrush.h"
#include "VLBrushFactoryImpl.h"
#include "VLBrushImpl.h"
#include "VLRoundTip.h"
#include "VLUID.h"

#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

class VLProbeBrush : public VLBrushImpl
{
public:
    VLProbeBrush()
        : VLBrushImpl(VLRoundTip::Shared())
    {
    }

    int writes = 0;
    double minimumSize = -1;
    double minimumFlow = -1;
    int intensity = -1;

    void SetSize(int v) override { ++writes, VLBrushBasePart::SetSize(v); }
    void SetHardness(double v) override { ++writes, VLBrushBasePart::SetHardness(v); }
    void SetSpacing(double v) override { ++writes, VLBrushBasePart::SetSpacing(v); }
    void SetAngle(double v) override { ++writes, VLBrushBasePart::SetAngle(v); }
    void SetFlipX(bool v) override { ++writes, VLBrushBasePart::SetFlipX(v); }
    void SetFlipY(bool v) override { ++writes, VLBrushBasePart::SetFlipY(v); }
    void SetRoundness(double v) override { ++writes, VLBrushBasePart::SetRoundness(v); }
    void SetOpacity(int v) override { ++writes, VLBrushBasePart::SetOpacity(v); }
    double GetMinimumSize(bool current) const override
    {
        return minimumSize >= 0 ? minimumSize : VLBrushShapePart::GetMinimumSize(current);
    }
    double GetMinimumFlow(bool current) const override
    {
        return minimumFlow >= 0 ? minimumFlow : VLBrushTransferPart::GetMinimumFlow(current);
    }
    int GetIntensity(bool current) const override
    {
        return intensity >= 0 ? intensity : VLBrushAirbrushPart::GetIntensity(current);
    }
};

// Brushes made by the factory and released with the fixture.
class BrushPagesTest : public ::testing::Test
{
protected:
    BrushPagesTest() { qRegisterMetaType<IBrush*>(); }
    ~BrushPagesTest() override
    {
        for (IBrush* brush : m_made)
            m_factory.ReleaseBrush(brush);
    }

    IBrush* MakeBrush(const QString& kind = VLUID::BRUSH_ROUND)
    {
        IBrush* brush = m_factory.CreateBrush(kind);
        m_made.push_back(brush);
        return brush;
    }

    template <class T = QSpinBox> static T* Child(QWidget* page, const char* name)
    {
        T* child = page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    VLBrushFactoryImpl m_factory;
    std::vector<IBrush*> m_made;
};
