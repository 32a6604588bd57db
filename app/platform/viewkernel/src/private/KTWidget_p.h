/*
 * Keeps the inner state of a KTWidget apart from its public class: the parts of its frame, the
 * running fade and the mouse drag that moves or resizes it.
 */
#pragma once

#include "KTWidget.h"

#include <QPointer>
#include <QRect>

class QPropertyAnimation;
class QVBoxLayout;

class KTWidgetPrivate
{
public:
    enum FadeKind { NoFade, FadeIn, FadeOut };
    enum DragMode { NoDrag, MoveDrag, ResizeDrag };

    explicit KTWidgetPrivate(KTWidget* owner);

    /* Reads w->d directly, so w must not be null. */
    static KTWidgetPrivate* Get(KTWidget* w) { return w->d; }

    void StartFadeIn();
    void StartFadeOut();
    void OnFadeFinished();
    void UpdateMargins();
    void UpdateWindowButtons();
    void UpdateCursor(KTWidget::FrameArea area);
    QRect ResizedGeometry(const QPoint& globalPos) const;

    KTWidget* q;
    QVBoxLayout* layout = nullptr;
    KTTitleBar* titleBar = nullptr;
    /* Becomes null by itself when the content widget is deleted elsewhere. */
    QPointer<QWidget> content;
    bool dropShadow = false;
    bool ignoreResize = false;
    bool ignoreTitleMove = false;
    int hitBorder = 3;

    int intensifyTime = 150;
    int fadeTime = 0;
    QPropertyAnimation* animation = nullptr;
    FadeKind fade = NoFade;
    bool closingAfterFade = false;

    DragMode drag = NoDrag;
    KTWidget::FrameArea dragArea = KTWidget::NoArea;
    QPoint pressGlobal;
    /* ResizedGeometry is const: it returns a rectangle and leaves this one unchanged. */
    QRect startGeometry;
    bool cursorSet = false;

    QRect normalGeometry;
    Qt::WindowStates stickyState;
    bool shownOnce = false;
};
