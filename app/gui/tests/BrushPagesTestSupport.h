/*
 * Lets a test see what a settings page does to a brush. The fixture makes brushes through a
 * factory and releases them at its end, and finds a page's controls by object name. One brush
 * class counts calls of its basic setters and can be told what to answer for three values; the
 * other passes its calls on to a second brush and shows only the plain interface. A test prepares
 * the brush, puts the counter back to 0, works the page and reads the counter. Brushes declared in
 * a test are not in the fixture's list and must outlive the page that shows them.
 */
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

// The basic setters count and then do the real work, so the brush stays usable while it is
// watched. Setters that are not overridden here, such as those of the minimums, leave the count
// alone.
class VLProbeBrush : public VLBrushImpl
{
public:
    VLProbeBrush()
        : VLBrushImpl(VLRoundTip::Shared())
    {
    }

    // Counts calls, not changes: writing the value the brush already has still adds one. Preparing
    // a brush counts too, so a test resets this before the part it checks.
    int writes = 0;
    // A negative value means not forced, and the getter then answers from the engine's part. Zero
    // is a forced value: 0 answers 0 and 12.5 answers 12.5, whatever the brush has stored.
    double minimumSize = -1;
    double minimumFlow = -1;
    int intensity = -1;

    // The qualified call goes straight to the base part without virtual dispatch, so the override
    // does not call itself. The comma raises the count before the value is handed on.
    void SetSize(int v) override { ++writes, VLBrushBasePart::SetSize(v); }
    void SetHardness(double v) override { ++writes, VLBrushBasePart::SetHardness(v); }
    void SetSpacing(double v) override { ++writes, VLBrushBasePart::SetSpacing(v); }
    void SetAngle(double v) override { ++writes, VLBrushBasePart::SetAngle(v); }
    void SetFlipX(bool v) override { ++writes, VLBrushBasePart::SetFlipX(v); }
    void SetFlipY(bool v) override { ++writes, VLBrushBasePart::SetFlipY(v); }
    void SetRoundness(double v) override { ++writes, VLBrushBasePart::SetRoundness(v); }
    void SetOpacity(int v) override { ++writes, VLBrushBasePart::SetOpacity(v); }
    // A forced minimum is returned whatever current says; that flag matters only when the engine's
    // part answers.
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

// A brush of the plain interface alone, with none of the parts, that hands
// every call to an engine brush and counts the setter calls.
class VLBareBrush : public IBrush
{
public:
    // The inner brush is borrowed and never deleted here. It must outlive this object, also
    // because several getters return references obtained from it.
    explicit VLBareBrush(IBrush* inner)
        : m_inner(inner)
    {
    }

    int setterCalls = 0;

    QString GetTypeID() const override { return m_inner->GetTypeID(); }
    int GetDefaultBrushIndex() const override { return m_inner->GetDefaultBrushIndex(); }
    void SetDefaultBrushIndex(int index) override { ++setterCalls; m_inner->SetDefaultBrushIndex(index); }
    double GetHardness() const override { return m_inner->GetHardness(); }
    const QIcon& GetIcon() const override { return m_inner->GetIcon(); }
    const QPixmap& GetThumbnail() const override { return m_inner->GetThumbnail(); }
    QPixmap GetTipPixmap() const override { return m_inner->GetTipPixmap(); }
    const QColor& GetLabelColor() const override { return m_inner->GetLabelColor(); }
    const QString& GetName() const override { return m_inner->GetName(); }
    void SetName(const QString& name) override { ++setterCalls; m_inner->SetName(name); }
    const QString& GetFolder() const override { return m_inner->GetFolder(); }
    void SetFolder(const QString& folder) override { ++setterCalls; m_inner->SetFolder(folder); }
    void SetDefaultSettingsFlag(bool on) override { ++setterCalls; m_inner->SetDefaultSettingsFlag(on); }
    bool GetDefaultSettingsFlag() const override { return m_inner->GetDefaultSettingsFlag(); }
    int GetSize() const override { return m_inner->GetSize(); }
    int GetDefaultSize() const override { return m_inner->GetDefaultSize(); }
    double GetSpacing() const override { return m_inner->GetSpacing(); }
    bool HasHardness() const override { return m_inner->HasHardness(); }
    bool HasAntialiasing() const override { return m_inner->HasAntialiasing(); }
    void SetAntialiasing(bool on) override { ++setterCalls; m_inner->SetAntialiasing(on); }
    bool GetAntialiasing() const override { return m_inner->GetAntialiasing(); }
    bool IsResizable() const override { return m_inner->IsResizable(); }
    void SetSize(int size) override { ++setterCalls; m_inner->SetSize(size); }
    void SetReferenceSize(int size) override { ++setterCalls; m_inner->SetReferenceSize(size); }
    void SetHardness(double percent) override { ++setterCalls; m_inner->SetHardness(percent); }
    void SetSpacing(double percent) override { ++setterCalls; m_inner->SetSpacing(percent); }
    bool GetFlipX() const override { return m_inner->GetFlipX(); }
    bool GetFlipY() const override { return m_inner->GetFlipY(); }
    double GetAngle() const override { return m_inner->GetAngle(); }
    double GetRoundness(bool current) const override { return m_inner->GetRoundness(current); }
    void SetAngle(double degrees) override { ++setterCalls; m_inner->SetAngle(degrees); }
    void SetFlipX(bool on) override { ++setterCalls; m_inner->SetFlipX(on); }
    void SetFlipY(bool on) override { ++setterCalls; m_inner->SetFlipY(on); }
    void SetRoundness(double percent) override { ++setterCalls; m_inner->SetRoundness(percent); }
    void SetOpacity(int percent) override { ++setterCalls; m_inner->SetOpacity(percent); }
    int GetOpacity() const override { return m_inner->GetOpacity(); }
    int GetDefaultOpacity() const override { return m_inner->GetDefaultOpacity(); }
    // Saving and restoring the defaults pass through uncounted, so setterCalls of 0 does not prove
    // that the defaults were left alone.
    void SaveAsDefaultSettings() override { m_inner->SaveAsDefaultSettings(); }
    void RestoreDefaultSettings() override { m_inner->RestoreDefaultSettings(); }
    bool CanSaveAsDefaultSettings() const override { return m_inner->CanSaveAsDefaultSettings(); }
    bool CanRestoreDefaultSettings() const override { return m_inner->CanRestoreDefaultSettings(); }
    int GetPreviewSize() const override { return m_inner->GetPreviewSize(); }
    int GetStrokeSize() const override { return m_inner->GetStrokeSize(); }
    int GetStrokeMinimumSize() const override { return m_inner->GetStrokeMinimumSize(); }
    double GetStrokeSpacing() const override { return m_inner->GetStrokeSpacing(); }
    double GetStrokeRoundness() const override { return m_inner->GetStrokeRoundness(); }
    void SetStrokePosition(double fraction) override { ++setterCalls; m_inner->SetStrokePosition(fraction); }
    void SetTabletProperties(const Tablet::TabletProperties* sample) override { ++setterCalls; m_inner->SetTabletProperties(sample); }
    void SetTabletInput(bool on) override { ++setterCalls; m_inner->SetTabletInput(on); }
    bool UsesTabletProperties() const override { return m_inner->UsesTabletProperties(); }
    QImage GetTipImage() const override { return m_inner->GetTipImage(); }
    QPainterPath GetTipOutline() const override { return m_inner->GetTipOutline(); }
    QSize GetTipExtent() const override { return m_inner->GetTipExtent(); }

private:
    IBrush* m_inner;
};

// Brushes made by the factory and released with the fixture.
class BrushPagesTest : public ::testing::Test
{
protected:
    // Signal spies store arguments by meta type, so IBrush* is registered before a test body can
    // make a spy and read a brush back from it.
    BrushPagesTest() { qRegisterMetaType<IBrush*>(); }
    ~BrushPagesTest() override
    {
        // This body runs before m_factory is destroyed, so the factory can still take its brushes
        // back. Members of derived fixtures, such as the widgets, are already gone by then.
        for (IBrush* brush : m_made)
            m_factory.ReleaseBrush(brush);
    }

    // The brush stays the fixture's: a test uses the pointer but must not delete it, since the
    // destructor releases each brush noted here.
    IBrush* MakeBrush(const QString& kind = VLUID::BRUSH_ROUND)
    {
        IBrush* brush = m_factory.CreateBrush(kind);
        m_made.push_back(brush);
        return brush;
    }

    template <class T = QSpinBox> static T* Child(QWidget* page, const char* name)
    {
        // Searches the whole tree below the page, not only its direct children. A missing control,
        // or one of another type, records a failure with its name, but the test goes on and gets
        // null.
        T* child = page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    VLBrushFactoryImpl m_factory;
    std::vector<IBrush*> m_made;
};
