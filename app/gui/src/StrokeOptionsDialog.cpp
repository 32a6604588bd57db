/*
 * Lets the user pick the brush tool for stroking a path and returns its id. FillTools fills the
 * combo box from the brush tool manager and keeps the ids in m_toolIds at matching positions,
 * which is how GetCurrentToolID turns the chosen row back into an id.
 */
#include "StrokeOptionsDialog.h"

#include <KTCommonComboBox.h>
#include <VLBrushPlugin.h>
#include <VLBrushToolManager.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>

namespace {

// Tools that paint by a gesture of their own rather than along a line.
const char* const kNotStroking[] = {
    "{00000000-0000-0000-0000-000000000014}", // healing brush
    "{00000000-0000-0000-0000-000000000111}", // liquify
    "{00000000-0000-0000-0000-000000000112}", // quick selection brush
};

// The comparison ignores case, so an id written with other letter case is still excluded.
bool Strokes(const QString& id)
{
    for (const char* excluded : kNotStroking) {
        if (id.compare(QLatin1String(excluded), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

} // namespace

StrokeOptionsDialog::StrokeOptionsDialog(QWidget* parent, Qt::WindowFlags) : KTDialog(parent)
{
    setObjectName(QStringLiteral("StrokeOptionsDialog"));
    QWidget* form = Content();
    form->setObjectName(QStringLiteral("StrokeOptions"));
    form->setMinimumWidth(120);
    auto* grid = new QGridLayout(form);
    auto* label = new QLabel(QCoreApplication::translate("StrokeOptions", "Tool:"), form);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setMinimumWidth(70);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, 0, 0);
    m_pToolCombo = new KTCommonComboBox(form);
    m_pToolCombo->setObjectName(QStringLiteral("m_pToolCombo"));
    m_pToolCombo->setMinimumWidth(200);
    grid->addWidget(m_pToolCombo, 0, 1);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, form);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setMinimumWidth(80);
    grid->addWidget(m_buttonBox, 0, 2, 2, 1);

    form->setWindowTitle(QCoreApplication::translate("StrokeOptions", "Stroke path"));
    setWindowTitle(form->windowTitle());
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    // Runs once, in the constructor, so tools registered later do not appear in an open dialog.
    FillTools();
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString StrokeOptionsDialog::GetCurrentToolID() const
{
    const int current = m_pToolCombo->currentIndex();
    // An empty combo box has the index -1, and the result is then an empty string.
    return current >= 0 && current < m_toolIds.size() ? m_toolIds.at(current) : QString();
}

void StrokeOptionsDialog::FillTools()
{
    m_pToolCombo->clear();
    m_toolIds.clear();
    VLBrushToolManager* manager = VLBrushToolManager::GetInstance();
    // Without a manager both lists stay empty, and the dialog still opens.
    if (!manager)
        return;
    for (const QString& id : manager->GetRegistered()) {
        if (!Strokes(id))
            continue;
        VLBrushPlugin* plugin = manager->GetPlugin(id);
        if (!plugin)
            continue;
        // The row and the id must be added together. Skipped tools are left out of both lists; an
        // id added for a tool without a row would shift the ids that follow.
        m_pToolCombo->addItem(QIcon(plugin->GetIcon()), plugin->GetPluginTranslatableName());
        m_toolIds << id;
    }
    if (!m_toolIds.isEmpty())
        m_pToolCombo->setCurrentIndex(0);
}
