/*
 * Keeps the single brush settings panel in a floating dock and remembers where it was.
 * InitInstance creates the pair hidden, GetInstance hands it out, and ReleaseInstance stores the
 * geometry before deleting it.
 */
#include "VLBrushSettingsWidget.h"

#include "KTDockWidget.h"
#include "VLApplication.h"
#include "VLBrushSettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

VLBrushSettingsWidget* VLBrushSettingsWidget::s_brushSettings = nullptr;
const char* const VLBrushSettingsWidget::kGeometryKey = "BrushSettings/Geometry";

VLBrushSettingsWidget::VLBrushSettingsWidget(QWidget* parent)
    : m_dock(new KTDockWidget(QCoreApplication::translate("VLBrushSettingsWidget", "Brush Settings"), parent))
    , m_panel(new VLBrushSettings(m_dock))
{
    m_dock->SetWidget(m_panel.data());
    // With no allowed area the dock can only float.
    m_dock->setAllowedAreas(Qt::NoDockWidgetArea);
    m_dock->setObjectName(QStringLiteral("pBrushSettings"));
    m_dock->setFloating(true);
    QRect geometry = m_dock->geometry();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Centres the dock: at 600 by 400 on a 1920 by 1080 area from (0, 0), the centre is (959,
        // 539) and the top left (659, 339).
        geometry.moveTopLeft(available.center() - QPoint(geometry.width() / 2, geometry.height() / 2));
    }
    m_dock->setGeometry(geometry);
    // A stored value that is no rectangle (a damaged settings file) keeps
    // the centred place.
    const QRect stored = VLApplication::GetUserValue(QLatin1String(kGeometryKey), geometry).toRect();
    m_dock->setGeometry(stored.isValid() ? stored : geometry);
    m_dock->hide();
}

VLBrushSettingsWidget::~VLBrushSettingsWidget()
{
    // The panel first: its pages and preview go while the dock still holds
    // them.
    delete m_panel.data();
    delete m_dock.data();
}

VLBrushSettings* VLBrushSettingsWidget::GetBrushes() const
{
    return m_panel.data();
}

KTDockWidget* VLBrushSettingsWidget::GetBrushesPanel() const
{
    return m_dock.data();
}

// Only the first call has an effect; a later parent is ignored until ReleaseInstance has run.
void VLBrushSettingsWidget::InitInstance(QWidget* parent)
{
    if (!s_brushSettings)
        s_brushSettings = new VLBrushSettingsWidget(parent);
}

// Null before InitInstance and after ReleaseInstance.
VLBrushSettingsWidget* VLBrushSettingsWidget::GetInstance()
{
    return s_brushSettings;
}

void VLBrushSettingsWidget::ReleaseInstance()
{
    if (s_brushSettings) {
        // The geometry has to be read before the delete, which destroys the dock.
        if (s_brushSettings->m_dock)
            VLApplication::SetUserValue(QLatin1String(kGeometryKey), s_brushSettings->m_dock->geometry());
        delete s_brushSettings;
    }
    s_brushSettings = nullptr;
}
