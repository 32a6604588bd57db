#pragma once

// The one brush settings panel of the program in its floating dock, made
// once at start-up by the main window and released at shut-down. Every
// other component reaches the panel through GetInstance()->GetBrushes().
// The dock comes back where the user left it ("BrushSettings/Geometry").

#include <QPointer>

class KTDockWidget;
class QWidget;
class VLBrushSettings;

class VLBrushSettingsWidget
{
public:
    static void InitInstance(QWidget* parent);
    static VLBrushSettingsWidget* GetInstance();
    static void ReleaseInstance();

    VLBrushSettings* GetBrushes() const;
    KTDockWidget* GetBrushesPanel() const;

    // The user value of the dock's geometry.
    static const char* const kGeometryKey;

private:
    explicit VLBrushSettingsWidget(QWidget* parent);
    ~VLBrushSettingsWidget();
    VLBrushSettingsWidget(const VLBrushSettingsWidget&) = delete;
    VLBrushSettingsWidget& operator=(const VLBrushSettingsWidget&) = delete;

    // Guarded: a parent that goes first takes the dock and the panel along.
    QPointer<KTDockWidget> m_dock;
    QPointer<VLBrushSettings> m_panel;
    static VLBrushSettingsWidget* s_brushSettings;
};
