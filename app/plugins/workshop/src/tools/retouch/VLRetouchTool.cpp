#include "VLRetouchTool.h"

#include "IBrush.h"
#include "IBrushFactory.h"
#include "KTDocumentModel.h"
#include "KToolBoxButton.h"
#include "KestCommand.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLStringHelper.h"
#include "VLToolBoxGroups.h"
#include "VLUID.h"

#include <QImage>

int VLBrushBlendOperation(int index)
{
    // Normal, Multiply, Screen, Overlay, Difference, Exclusion, Lighten,
    // Darken, Soft light, Hard light, Color dodge, Color burn, Addition.
    static const int operations[] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
    if (index < 0 || index >= int(sizeof(operations) / sizeof(operations[0])))
        return 255;
    return operations[index];
}

VLRetouchTool::VLRetouchTool(const Identity& identity, QObject* parent)
    : VLBrushToolGeneral(identity.id, identity.name, VLStringHelper::DPIAdjustImageName(identity.icon),
                         identity.displayName, identity.commandText, identity.commandIconKey, identity.presetFile, 0,
                         parent),
      m_identity(identity)
{
}

VLRetouchTool::~VLRetouchTool() = default;

void VLRetouchTool::Initialize()
{
    VLBrushToolGeneral::Initialize();
    if (m_identity.position < 0 && m_identity.group >= 0)
        VLToolBoxGroups::Bind(VLToolBoxGroups::Group(m_identity.group), m_identity.place, GetActivateAction(),
                              GetDisplayName(), QIcon(GetIconPath()));
    if (!m_identity.historyIcon.isEmpty())
        KestCommand::SetIcon(m_identity.commandIconKey,
                             QImage(VLStringHelper::DPIAdjustImageName(m_identity.historyIcon)));
    if (GetPresets().isEmpty())
        SetPresets(DefaultPresets());
}

void VLRetouchTool::LoadSettings()
{
    // The presets come as the store gives them: the user's copy of the
    // tool's file (what the user added, imported or changed), else the
    // factory copy, else the engine's default set. The built-in set of
    // Initialize stays only when none of them gives a brush.
    VLBrushToolGeneral::LoadSettings();
    if (GetPresets().isEmpty())
        SetPresets(DefaultPresets());
    const bool active = ReadIntSetting(SettingKey(QStringLiteral("Active")), 0) != 0;
    if (VLActivateAction* action = GetActivateAction()) {
        action->SetChecked(active);
        if (KToolBoxButton* button = GetToolBoxButton())
            button->setChecked(action->IsChecked());
    }
}

void VLRetouchTool::SaveSettings()
{
    // Written only once the presets were read from or given to the file.
    SavePresets();
    VLActivateAction* action = GetActivateAction();
    VLApplication::SetUserValue(SettingKey(QStringLiteral("Active")), int(action && action->IsChecked()));
}

int VLRetouchTool::GetToolBoxPosition() const
{
    return m_identity.position;
}

QPixmap VLRetouchTool::GetIcon() const
{
    return QPixmap(GetIconPath());
}

QKeySequence VLRetouchTool::GetShortcut() const
{
    return m_identity.shortcut;
}

QString VLRetouchTool::SettingKey(const QString& value) const
{
    QString prefix = m_identity.name;
    prefix.remove(QLatin1Char(' '));
    return prefix + QLatin1Char('/') + value;
}

QList<IBrush*> VLRetouchTool::DefaultPresets()
{
    QList<IBrush*> presets;
    IBrushFactory* factory = VLApplication::GetBrushFactory();
    if (!factory)
        return presets;
    const auto add = [&](const QString& kind, int size, int hardness) {
        IBrush* brush = factory->CreateBrush(kind);
        if (!brush)
            return;
        brush->SetSize(size);
        brush->SetHardness(hardness);
        brush->SetSpacing(10);
        presets << brush;
    };
    for (int size : {9, 13, 19, 25, 35, 50, 100, 1, 3, 5})
        add(VLUID::BRUSH_ROUND, size, 100);
    for (int size : {9, 13, 19, 25, 35, 50, 65, 100, 200})
        add(VLUID::BRUSH_SOFTROUND, size, 0);
    return presets;
}

KTDocumentInterface* VLRetouchTool::CurrentDocument() const
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}
