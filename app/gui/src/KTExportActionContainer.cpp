/*
 * Lays out a label above a KTToolBarContainer in a two-row grid without outer margins and gives
 * access to the container through GetExportContainer.
 */
#include "KTExportActionContainer.h"

#include "KTToolBarContainer.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

KTExportActionContainer::KTExportActionContainer(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ExportActionContainer"));
    setWindowTitle(QCoreApplication::translate("ExportActionContainer", "Form"));
    resize(498, 54);
    // Maximum keeps a layout from making the widget wider than its size hint, while the vertical
    // policy stays as it was.
    setSizePolicy(QSizePolicy::Maximum, sizePolicy().verticalPolicy());
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 1);
    // This is the only item that expands sideways, so it takes up spare width and keeps the label
    // and container at the left.
    grid->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addItem(new QSpacerItem(6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);
    m_pExportContainer = new KTToolBarContainer(this);
    m_pExportContainer->setObjectName(QStringLiteral("m_pExportContainer"));
    // Expanding vertically makes the container's row take the spare height instead of the label's.
    m_pExportContainer->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    grid->addWidget(m_pExportContainer, 1, 1);
    grid->addItem(new QSpacerItem(13, 13, QSizePolicy::Fixed, QSizePolicy::Fixed), 1, 2);
}

KTExportActionContainer::~KTExportActionContainer() = default;

KTToolBarContainer* KTExportActionContainer::GetExportContainer() const
{
    return m_pExportContainer;
}
