#pragma once

// The viewport's picture of a document's selection: its outline, traced
// where the selection level crosses one half and dashed with a diagonal
// stripe pattern that moves every 200 ms (marching ants), or the unselected
// part of the canvas covered with a shield colour.

#include "KTRenderScreen.h"

#include <QColor>
#include <QMetaObject>
#include <QRegion>

class KTDocumentInterface;

class KTSelectionScreen : public KTRenderScreen
{
    Q_OBJECT
public:
    KTSelectionScreen();
    ~KTSelectionScreen() override;

    void SetDocument(KTDocumentInterface* document);
    void EnableAnts(bool on);
    void SetSelectionMode(int mode);
    void SetShieldColor(const QColor& color);
    bool IsAntsTimerRunning() const { return m_antsTimer != -1; }
    int GetAntsTimerId() const { return m_antsTimer; }

    // The stripe pattern the next pass starts from (tests).
    QImage GetAntsPattern() const;

public slots:
    void OnSelectionChanged();
    void OnSelectionMoved(QPoint oldPosition, QPoint newPosition);
    void OnDocumentSizeChanged(QSize size);
    void OnAboutToClose(KTDocumentInterface* document);

protected:
    QSharedPointer<QPixmap> Render(const QList<KTRenderTask*>& batch) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void UpdateAntsTimer();
    QSize ScaledCanvas() const;
    QImage RenderSelectionRegion(const QRect& v) const;
    void ClearMask();
    void UpdateRegion(const QRect& region);
    void ScrollAxis(int dx, int dy);
    void BuildOutline();
    void RotatePattern();
    bool Draws(bool hasSelection) const;

    KTDocumentInterface* m_document = nullptr;
    QList<QMetaObject::Connection> m_connections;
    double m_zoom = 1.0;
    QPoint m_offset;
    QSharedPointer<QPixmap> m_mask;
    QPixmap m_outline;
    // The cells of m_outline its pen reached (ants only).
    QRegion m_outlineCovered;
    QImage m_pattern;
    int m_antsTimer = -1;
    bool m_ants = false;
    int m_requestedMode = 1;
    int m_renderMode = 1;
    QColor m_requestedColor = Qt::black;
    QColor m_renderColor = Qt::black;
    QSize m_canvas;
};
