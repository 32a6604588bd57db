#pragma once

// The viewport's engine: the three screens, the merge of the base screen
// (document, or mask while attached) with the selection screen on the pool,
// and the published merged screen. One merge runs at a time; completions
// during it ask for exactly one more, which takes the newest results.

#include "KTViewport.h"

#include <QFutureWatcher>
#include <QSharedPointer>
#include <QSize>

class KTDocumentScreen;
class KTMaskScreen;
class KTSelectionScreen;

class KTViewport::KTRenderer : public QObject
{
    Q_OBJECT
public:
    explicit KTRenderer(QObject* viewport);
    ~KTRenderer() override;

    void SetDocument(KTDocumentInterface* document);
    void Resize(int width, int height);
    void ScrollContents(const QPoint& offset);
    void Scale(double zoom, const QPoint& offset);
    const QPixmap& Screen() const { return m_merged; }
    const KTViewport::ScreenChange& Change() const { return m_change; }
    QPoint ScreenPosition(bool* placed) const;
    void SetSelectionMode(int mode);
    void SetSelectionShieldColor(const QColor& color);
    void EnableSelectionAnts(bool enable);
    void AttachToMask(uint layerIndex);
    void DetachFromMask();
    QString GetAttachedMaskLayer() const;
    void MovePreviewSplitter(double position);
    void RemovePreview();
    void SetDynamicResolutionScalingEnabled(bool enabled);
    void SetDynamicResolutionScalingValue(float value);
    void SetDynamicResolutionScalingActive(bool active);

    KTDocumentScreen* GetDocumentScreen() const { return m_documentScreen; }
    KTSelectionScreen* GetSelectionScreen() const { return m_selectionScreen; }
    KTMaskScreen* GetMaskScreen() const { return m_maskScreen; }
    int MergesStarted() const { return m_mergesStarted; }
    // Whether a merge runs or waits for the one running, or a screen renders
    // or holds tasks: until all of that is done and told here, the screen
    // on show may be older than what the screens were asked for.
    bool IsBusy() const;

    // The base with the overlay drawn over it where `covered` says it may
    // hold anything (device pixels; everywhere when not known).
    static QSharedPointer<QPixmap> MergeScreens(QSharedPointer<QPixmap> base, QSharedPointer<QPixmap> overlay,
                                                bool draw, const QRegion& covered, bool coveredKnown);

signals:
    void ViewportComplete();

private slots:
    void OnScreenComplete();
    void OnSelectionComplete();
    void OnMaskComplete();
    void OnMergeReady(int index);
    void OnMergeFinished();

private:
    void Merge();
    // Adds a base screen's newest change to what the base screens changed
    // since the last merge began.
    void Accumulate(const KTViewport::ScreenChange& change);
    void ChangeEverything() { m_baseChange.SetWhole(); }

    QObject* m_viewport = nullptr;
    KTDocumentScreen* m_documentScreen = nullptr;
    KTSelectionScreen* m_selectionScreen = nullptr;
    KTMaskScreen* m_maskScreen = nullptr;
    QPixmap m_merged;
    // The published screen's change; what the base screens changed since
    // the running merge began (against its base); the running merge's own.
    KTViewport::ScreenChange m_change;
    KTViewport::ScreenChange m_baseChange;
    KTViewport::ScreenChange m_mergeChange;
    bool m_mergeDrew = false;
    // What the outline of the merge before covered (see
    // KTRenderScreen::GetCovered) and the offset that merge was made for.
    QRegion m_mergeCovered;
    bool m_mergeCoveredKnown = true;
    QPoint m_mergeOffset;
    // The merge result on show, and whether any was shown yet.
    QSharedPointer<QPixmap> m_lastResult;
    bool m_published = false;
    QFutureWatcher<QSharedPointer<QPixmap>>* m_watcher = nullptr;
    bool m_merging = false;
    bool m_mergePending = false;
    bool m_selectionOutline = false;
    int m_selectionMode = 1;
    KTDocumentInterface* m_document = nullptr;
    QSize m_viewSize;
    QPoint m_offset;
    double m_zoom = 1.0;
    bool m_maskAttached = false;
    int m_mergesStarted = 0;
};
