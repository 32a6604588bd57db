#pragma once

// The preferences page "Style preset management": the groups of the style
// store and the presets of the chosen group, with New group, Delete group,
// New, Edit and Delete preset. It has no Accept or Reject: every edit acts
// on the style manager at once, and the page follows the manager's and the
// presets' signals, so changes made elsewhere show here too.

#include <QItemSelection>
#include <QWidget>

class KTStyleGroup;
class KTStyleWidgetPrivate;

class KTStyleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KTStyleWidget(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTStyleWidget() override;

private slots:
    void OnNewGroup();
    void OnDeleteGroup();
    void OnNewStyle();
    void OnEditStyle();
    void OnDeleteStyle();
    void OnStyleDoubleClicked(const QModelIndex& index);
    void OnGroupSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnStyleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnNewGroupRegistered(const QString& identifier);
    void OnGroupUnregistered(const QString& identifier);
    void OnNewStyleRegistered(const QString& identifier);
    void OnStyleUnregistered(const QString& identifier);
    void OnStyleNameChanged(const QString& name);
    void OnStyleGroupChanged(KTStyleGroup* group);

private:
    friend class KTStyleWidgetPrivate;
    KTStyleWidgetPrivate* d;
};
