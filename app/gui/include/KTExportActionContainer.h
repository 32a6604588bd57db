#pragma once

// Holds the tool-bar container into which the main tool bar manager puts
// the export actions.

#include <QWidget>

class KTToolBarContainer;
class QLabel;

class KTExportActionContainer : public QWidget
{
    Q_OBJECT

public:
    explicit KTExportActionContainer(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTExportActionContainer() override;

    KTToolBarContainer* GetExportContainer() const;

private:
    QLabel* label = nullptr;
    KTToolBarContainer* m_pExportContainer = nullptr;
};
