#pragma once

// The start page: three large buttons (new file, open file, batch
// processing), six presets of the New File dialog, All Templates, and the
// recent and favourite files with their thumbnails. Apart from the context
// menu of a recent file the page only signals; the main window acts.

#include <QList>
#include <QModelIndex>
#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class VLCustomToolButton;
class VLRecentsModel;

class WelcomeScreenWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeScreenWidget(QWidget* parent = nullptr);
    ~WelcomeScreenWidget() override;

    void UpdateRecentFiles();
    int GetMinimumWidth() const;
    void UncheckButtons();

    // The folder "Show in folder" opens for a file, as a local URL.
    static QUrl FolderUrl(const QString& path);

    // For the tests and the gallery.
    QTableView* RecentTable() const { return m_table; }
    VLRecentsModel* RecentModel() const { return m_model; }
    QWidget* RecentArea() const { return m_pRecentWidget; }
    QLabel* Placeholder() const { return m_pRecentTempWidget; }
    QPushButton* ShowMoreButton() const { return m_pShowMore; }
    QPushButton* TemplatesButton() const { return m_pTemplates; }
    const QList<VLCustomToolButton*>& Buttons() const { return m_buttons; }
    int ShownCount() const { return m_shownCount; }
    int RepaintCount() const { return m_repaints; }
    // The context menu of a recent file, as OnRecentsModelRightClick pops it
    // up (the menu is the caller's).
    class QMenu* CreateRecentMenu(const QString& path);

public slots:
    void OnRemoveRecentButton(QString fileName);

signals:
    void NewFile();
    void OpenFile();
    void Batch();
    void RecentFile(QString fileName);
    void PhotoClicked();
    void DigitalPaintingClicked();
    void LandscapeClicked();
    void ProductDesignClicked();
    void DesktopClicked();
    void DCIClicked();
    void TemplatesClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnRecentsModelRightClick(QModelIndex index);
    void OnRecentIconReady(QString fileName);

private:
    void UpdateRecentGrid(int width);

    QList<VLCustomToolButton*> m_buttons;
    QWidget* m_container = nullptr;
    QWidget* m_pRecentWidget = nullptr;
    QLabel* m_pRecentTempWidget = nullptr;
    QPushButton* m_pTemplates = nullptr;
    QPushButton* m_pShowMore = nullptr;
    QTableView* m_table = nullptr;
    VLRecentsModel* m_model = nullptr;
    int m_shownCount = 0;
    int m_limit = 18;
    int m_columns = -1;
    int m_rows = -1;
    int m_timer = -1;
    int m_repaints = 0;
};
