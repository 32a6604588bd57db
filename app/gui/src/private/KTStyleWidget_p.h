/*
 * Declares the object behind the page, which forwards its slots to the On... methods here. The
 * selection handlers and the signal handlers both change the preset rows, with identifiers as the
 * link to the styles.
 */
#pragma once

// The private half of the style preset page: its form and its two lists.

#include <QItemSelection>
#include <QModelIndex>
#include <QString>

class KTStyle;
class KTStyleGroup;
class KTStyleWidget;
class QListView;
class QPushButton;
class QStandardItemModel;

class KTStyleWidgetPrivate
{
public:
    explicit KTStyleWidgetPrivate(KTStyleWidget* page);

    // Call once, after the page has stored its pointer to this object; the other methods need the
    // widgets and models made here.
    void Init();
    void ReloadGroups();

    QString SelectedGroupUID() const;
    KTStyle* SelectedStyle() const;
    QModelIndex FindStyleRow(const QString& identifier) const;
    void AddStyleRow(KTStyle* style);
    void DisconnectPresetRows();
    void ClearPresets();

    void OnNewGroup();
    void OnDeleteGroup();
    void OnNewStyle();
    void OnEditStyle();
    void OnDeleteStyle();
    void OnGroupSelectionChanged(const QItemSelection& selected);
    void OnStyleSelectionChanged(const QItemSelection& selected);
    void OnNewGroupRegistered(const QString& identifier);
    void OnGroupUnregistered(const QString& identifier);
    void OnNewStyleRegistered(const QString& identifier);
    void OnStyleUnregistered(const QString& identifier);
    void OnStyleNameChanged(KTStyle* style, const QString& name);
    void OnStyleGroupChanged(KTStyle* style);

    KTStyleWidget* q;
    QListView* m_pGroupList = nullptr;
    QListView* m_pStyleList = nullptr;
    QPushButton* m_pNewGroup = nullptr;
    QPushButton* m_pDeleteGroup = nullptr;
    QPushButton* m_pNewStyle = nullptr;
    QPushButton* m_pEditStyle = nullptr;
    QPushButton* m_pDeleteStyle = nullptr;
    // Both models have one column and the page as parent. Row 0 of m_groups is "All"; m_styles
    // holds the presets of the selected group.
    QStandardItemModel* m_groups = nullptr;
    QStandardItemModel* m_styles = nullptr;
};
