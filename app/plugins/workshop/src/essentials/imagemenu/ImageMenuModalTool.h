#pragma once

// The whole-canvas commands of the Image menu on the current document
// window: Reveal all and the Transform submenu (quarter turns and flips),
// Canvas size, Image size and Auto crop. Each change is one step on the
// view's undo stack through the crop command factory or the image size
// command; the dialogs change nothing themselves. The entries are enabled
// while a document window is current and its document is not locked (a
// tool holding it, such as a shown crop frame).

#include "KTMenuModalToolBase.h"

#include <QPointer>
#include <QSize>

#include <functional>

class KTDocumentInterface;
class KestUndoStack;
class QAction;
class QMenu;
class QTransform;

class ImageMenuModalTool : public KTMenuModalToolBase
{
    Q_OBJECT

public:
    explicit ImageMenuModalTool(QObject* parent = nullptr);
    ~ImageMenuModalTool() override;

    QMap<int, MainMenuActionEntry*> GetMainMenuEntries() const override;

    // The changes behind the dialogs, on the current view's document.
    void ResizeCanvas(const QSize& size, int anchor);
    void ResizeImage(const QSize& size, double dpi, bool resample, int resampleMode);
    void AutoCrop(int mode, int area, int tolerance);

public slots:
    void OnDocumentViewChanged(IDocumentView* previous, IDocumentView* current);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnDocumentViewLocked();
    void OnDocumentViewUnlocked();

    void OnCanvasSize();
    void OnImageSize();
    void OnAutoCrop();

    void OnRevealAll();
    void OnRotate90CCW();
    void OnRotate90CW();
    void OnFlipVertical();
    void OnFlipHorizontal();

private:
    QAction* AddAction(int order, const QString& text, const QKeySequence& key, const char* slot);
    void AddSeparator(int order);
    void SetCommandsEnabled(bool enabled);
    void UpdateState();
    void Turn(int turn, const QString& name, const char* event);
    // The crop command factory on the current document and its undo stack,
    // guarded; false when it refused or failed.
    bool RunCropCommand(const QTransform& transform, const QSize& size, bool keep, const QString& name);
    // Runs a change; a standard exception is logged and reported with the
    // text, any other one reported as fatal and passed on.
    bool Guarded(const QString& failure, const std::function<bool()>& change, const std::function<void()>& cleanup = {});

    QMap<int, MainMenuActionEntry*> m_entries;
    QList<QAction*> m_commands;
    QMenu* m_transformMenu = nullptr;
    QPointer<KTDocumentInterface> m_followed;
};
