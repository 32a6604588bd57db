#pragma once
// The history panel of the main window: one row per step of the active
// view's undo stack, the current step marked, the steps undo left behind
// greyed, and a click on a row undoing or redoing to that step.
//
// The main window drives it: DocumentActivated(view) then
// UpdateUIState(document) when a document window comes to front,
// UpdateUIState on lock and unlock, DocumentDeactivated(view) before the
// window goes. The followed view and stack are guarded pointers, so a window
// that went without being announced leaves nothing dangling.
#include <QPointer>
#include <QSize>
#include <QWidget>

class KTDocumentInterface;
class KestUndoStack;
class QGridLayout;
class QImage;
class QScrollArea;
class VLDocumentView;

class VLHistoryPanel : public QWidget
{
    Q_OBJECT

public:
    explicit VLHistoryPanel(QWidget* parent = nullptr);
    ~VLHistoryPanel() override;

    void DocumentActivated(VLDocumentView* view);
    void DocumentDeactivated(VLDocumentView* view);
    void UpdateUIState(KTDocumentInterface* document);
    void EnableActions(bool enabled);

    void AddItem(const QString& text, const QImage& icon);
    void Remove(int from);
    void Clear();
    int Count() const;
    void EnsureVisible(int index);
    int GetSelectedIndex() const;
    QRect GetDefaultGeometry() const;
    // The default geometry's size: a dock that gives the panel its first
    // place opens it that tall (a few rows), not as short as its rows'
    // scroll area would ask.
    QSize sizeHint() const override;

    QScrollArea* ScrollArea() const { return m_pScrollArea; }
    QWidget* RowContainer() const { return m_container; }

signals:
    void IndexActivated(int index);
    void CurrentIndexChanged(int index);

public slots:
    void SetSelected(int index);
    void OnIndexChanged(int index);
    void OnIndexActivated(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int RowAt(const QPoint& panelPos) const;
    // Clicks are taken while the document is free, and while work under
    // way holds its history (the jump then waits for that work's step, as
    // an undo does); refused otherwise (a tool's session keeps the document
    // locked), with the forbidden cursor over the rows as the sign.
    bool TakesClicks() const;
    void ShowWhetherClicksAreTaken();
    void ResizeContainer();
    void AddStackRow(int row);

    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_container = nullptr;
    QGridLayout* m_grid = nullptr;
    QSize m_rowSize{0, 0};
    QSize m_containerSize{0, 0};
    int m_rowCount = 0;
    int m_pressedRow = -1;
    bool m_actions = false;
    bool m_bulkAdding = false;
    QPointer<KestUndoStack> m_stack;
};
