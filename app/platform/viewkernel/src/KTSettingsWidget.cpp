#include "KTSettingsWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

KTSettingsWidget::KTSettingsWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_general = new QWidget(this);
    m_general->setObjectName(QStringLiteral("KTSettingsGeneralArea"));
    column->addWidget(m_general);

    auto* stateRow = new QHBoxLayout;
    stateRow->setContentsMargins(0, 0, 0, 0);
    m_state = new QPushButton(this);
    m_state->setObjectName(QStringLiteral("KTSettingsStateButton"));
    m_state->setCheckable(true);
    m_state->setFlat(true);
    m_state->setFocusPolicy(Qt::NoFocus);
    stateRow->addWidget(m_state);
    stateRow->addStretch(1);
    column->addLayout(stateRow);

    m_advanced = new QWidget(this);
    m_advanced->setObjectName(QStringLiteral("KTSettingsAdvancedArea"));
    m_advanced->hide();
    column->addWidget(m_advanced);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("KTSettingsFooterArea"));
    column->addWidget(m_footer);

    connect(m_state, &QPushButton::toggled, this, &KTSettingsWidget::SetAdvancedVisible);
    UpdateStateText();
}

KTSettingsWidget::~KTSettingsWidget() = default;

QWidget* KTSettingsWidget::GetGeneralArea() const
{
    return m_general;
}

QWidget* KTSettingsWidget::GetAdvancedArea() const
{
    return m_advanced;
}

QWidget* KTSettingsWidget::GetFooterArea() const
{
    return m_footer;
}

QAbstractButton* KTSettingsWidget::GetStateButton() const
{
    return m_state;
}

void KTSettingsWidget::SetAdvancedVisible(bool visible)
{
    if (m_state->isChecked() != visible) {
        m_state->setChecked(visible); // comes back here through toggled()
        return;
    }
    if (m_advanced->isHidden() != visible) {
        UpdateStateText();
        return;
    }
    m_advanced->setVisible(visible);
    UpdateStateText();
    emit AdvancedVisibilityChanged(visible);
}

bool KTSettingsWidget::IsAdvancedVisible() const
{
    return !m_advanced->isHidden();
}

void KTSettingsWidget::UpdateStateText()
{
    m_state->setText(m_state->isChecked() ? tr("Fewer options") : tr("More options"));
}
