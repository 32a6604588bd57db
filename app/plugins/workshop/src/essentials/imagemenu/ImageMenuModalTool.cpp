/*
 * Fills the Image menu with commands that change a document's extent or orientation: reveal all,
 * quarter turns and flips, canvas size, image size and auto crop. The constructor files the
 * actions under fixed order numbers and keeps two collections, m_entries for what sits in the menu
 * and m_commands for what is switched on and off as views and locks change. A command fetches the
 * current view and document, works out a transform and a size, and passes them to
 * ChangeCommandHelper::MakeCropCommand; image size instead pushes an ImageSizeCommand of its own.
 * The document-changing steps run inside Guarded, which cleans up and reports exceptions.
 */
#include "ImageMenuModalTool.h"

#include "ChangeCommandHelper.h"
#include "IDocumentView.h"
#include "ImageSizeCommand.h"
#include "ImageSizeCommandData.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTSelectionMaskHelper.h"
#include "KestUndoStack.h"
#include "MainMenuActionEntry.h"
#include "VLApplication.h"
#include "VLAutoCrop.h"
#include "VLCanvasSize.h"
#include "VLCanvasTransforms.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLImageSize.h"
#include "VLMenuManager.h"

#include <KTRGBA32i.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>

#include <exception>

namespace {

const int kImageMenuRole = VLMenuManager::ImageMenu;

// The wait cursor for one piece of work, restored on every way out.
class ImageMenuWaitCursor
{
public:
    ImageMenuWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ImageMenuWaitCursor() { Restore(); }
    // Can be called early and again from the destructor. Qt keeps override cursors on a stack, so
    // m_shown makes sure this object pops only the one it pushed; a second pop could take away a
    // cursor set by other code.
    void Restore()
    {
        if (m_shown)
            QApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = true;
};

// Looks the text up under the same context that the QT_TRANSLATE_NOOP entries in the constructor
// name, so texts stored there as plain literals are found at run time.
QString ImageMenuText(const char* text)
{
    return QCoreApplication::translate("ImageMenuModalTool", text);
}

} // namespace

ImageMenuModalTool::ImageMenuModalTool(QObject* parent) : KTMenuModalToolBase(parent)
{
    connect(this, &KTMenuModalToolBase::DocumentViewChanged, this, &ImageMenuModalTool::OnDocumentViewChanged);

    // Reveal all and the Transform submenu come first; when the first place
    // is taken the crop commands stay out, the size commands still come.
    if (AddAction(1, ImageMenuText("Reveal all"), QKeySequence(QStringLiteral("Ctrl+Shift+R")),
                                    SLOT(OnRevealAll()))) {
        AddSeparator(2);
        // Created without a parent, so the destructor has to delete it.
        m_transformMenu = new QMenu(ImageMenuText("Transform"));
        const std::pair<const char*, const char*> turns[] = {
            {QT_TRANSLATE_NOOP("ImageMenuModalTool", "Rotate 90 CCW"), SLOT(OnRotate90CCW())},
            {QT_TRANSLATE_NOOP("ImageMenuModalTool", "Rotate 90 CW"), SLOT(OnRotate90CW())},
            {QT_TRANSLATE_NOOP("ImageMenuModalTool", "Flip Vertical"), SLOT(OnFlipVertical())},
            {QT_TRANSLATE_NOOP("ImageMenuModalTool", "Flip Horizontal"), SLOT(OnFlipHorizontal())},
        };
        // The submenu's actions get no menu entry of their own, since the submenu is filed as a
        // whole at place 3. They still go into m_commands, so that they are disabled along with
        // the rest.
        for (const auto& turn : turns) {
            QAction* action = m_transformMenu->addAction(ImageMenuText(turn.first));
            connect(action, SIGNAL(triggered()), this, turn.second);
            m_commands.append(action);
        }
        m_entries.insert(3, new MainMenuActionEntry(m_transformMenu, {kImageMenuRole, 3}));
        AddSeparator(4);
    }
    AddSeparator(6);
    AddAction(7, ImageMenuText("Canvas size"), QKeySequence(QStringLiteral("Ctrl+Alt+C")), SLOT(OnCanvasSize()));
    AddAction(8, ImageMenuText("Image size"), QKeySequence(QStringLiteral("Ctrl+Alt+I")), SLOT(OnImageSize()));
    AddSeparator(9);
    AddAction(10, ImageMenuText("Auto crop"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_H),
              SLOT(OnAutoCrop()));
    // Nothing can run until a document view arrives and UpdateState finds an unlocked document.
    SetCommandsEnabled(false);
}

ImageMenuModalTool::~ImageMenuModalTool()
{
    // The entries give their orders back before the actions go.
    qDeleteAll(m_entries);
    // The four turn and flip actions are children of the menu and go with it. The other actions
    // are children of this object and are deleted later, by the QObject destructor, when their
    // entries are already gone.
    delete m_transformMenu;
}

QMap<int, MainMenuActionEntry*> ImageMenuModalTool::GetMainMenuEntries() const
{
    return m_entries;
}

// Returns null when the place is already occupied or the entry could not be filed, and then leaves
// nothing behind in m_entries or m_commands. The constructor uses the result for place 1 to decide
// whether the Transform submenu is built. Without a menu manager both tests are skipped and the
// entry is kept.
QAction* ImageMenuModalTool::AddAction(int order, const QString& text, const QKeySequence& key, const char* slot)
{
    if (VLMenuManager::GetInstance() && VLMenuManager::GetAction(VLMenuManager::ImageMenu, order))
        return nullptr;
    auto* action = new QAction(text, this);
    action->setShortcut(key);
    // The shortcut works from whichever window of the application is active, not just the one
    // holding the menu.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, SIGNAL(triggered()), this, slot);
    auto* entry = new MainMenuActionEntry(action, {kImageMenuRole, order});
    if (VLMenuManager::GetInstance() && !entry->IsFiled()) {
        // The entry goes before the action it refers to, the same order the destructor keeps.
        delete entry;
        delete action;
        return nullptr;
    }
    m_entries.insert(order, entry);
    m_commands.append(action);
    return action;
}

// Separators stay out of m_commands, because there is nothing in them to enable or disable.
void ImageMenuModalTool::AddSeparator(int order)
{
    auto* action = new QAction(this);
    action->setSeparator(true);
    m_entries.insert(order, new MainMenuActionEntry(action, {kImageMenuRole, order}));
}

void ImageMenuModalTool::SetCommandsEnabled(bool enabled)
{
    for (QAction* action : m_commands)
        action->setEnabled(enabled);
    // Tested because the constructor builds the submenu only when place 1 was free.
    if (m_transformMenu)
        m_transformMenu->setEnabled(enabled);
}

// The commands are on only while there is a document and it reports no lock; no document counts as
// disabled.
void ImageMenuModalTool::UpdateState()
{
    KTDocumentInterface* document = GetDocument();
    SetCommandsEnabled(document && !document->GetLockState());
}

void ImageMenuModalTool::OnDocumentViewChanged(IDocumentView* /*previous*/, IDocumentView* current)
{
    // Cuts every connection from the old document to this object, so a lock or unlock there can no
    // longer switch commands that now belong to another document. It must come before m_followed
    // is overwritten.
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = current ? current->GetDocument() : nullptr;
    if (m_followed) {
        connect(m_followed, &KTDocumentInterface::Locked, this, &ImageMenuModalTool::OnDocumentLocked);
        connect(m_followed, &KTDocumentInterface::Unlocked, this, &ImageMenuModalTool::OnDocumentUnlocked);
    }
    UpdateState();
}

void ImageMenuModalTool::OnDocumentLocked()
{
    SetCommandsEnabled(false);
}

// An unlock does not enable the commands outright: UpdateState asks the document again, so they
// stay off if it still reports a lock.
void ImageMenuModalTool::OnDocumentUnlocked()
{
    UpdateState();
}

void ImageMenuModalTool::OnDocumentViewLocked()
{
    SetCommandsEnabled(false);
}

void ImageMenuModalTool::OnDocumentViewUnlocked()
{
    UpdateState();
}

// Runs the change at once and passes its result on, so lambdas may capture the caller's locals by
// reference. A std::exception is logged, shown with the failure text and turned into false;
// anything else is shown with an added line and thrown on, so the caller does not continue. A
// false result alone shows no message, which leaves that to the caller.
bool ImageMenuModalTool::Guarded(const QString& failure, const std::function<bool()>& change,
                                 const std::function<void()>& cleanup)
{
    try {
        return change();
    } catch (const std::exception& error) {
        // Cleanup comes before the message box, which waits for the user; a wait cursor, for
        // instance, would otherwise stay up over it.
        if (cleanup)
            cleanup();
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        KTMessageBox::Warning(KTMdiArea::MainWindow(), ImageMenuText("Operation error"), failure, KTMessageBox::Close,
                              KTMessageBox::Close);
        return false;
    } catch (...) {
        if (cleanup)
            cleanup();
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
        KTMessageBox::Warning(KTMdiArea::MainWindow(), ImageMenuText("Operation error"),
                              failure + ImageMenuText("\nApplication will stop!"), KTMessageBox::Close,
                              KTMessageBox::Close);
        throw;
    }
}

// Shared by Reveal All and the turns and flips. The transform maps old canvas positions to new
// ones and size is the new canvas. Returns false without a message when there is no view or
// document, or the document is locked.
bool ImageMenuModalTool::RunCropCommand(const QTransform& transform, const QSize& size, bool keep, const QString& name)
{
    IDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = GetDocument();
    if (!view || !document || document->GetLockState())
        return false;
    return Guarded(ImageMenuText("Cannot crop. Unexpected error occurred."), [&] {
        return ChangeCommandHelper::MakeCropCommand(document, name, transform, size, keep, false, view->GetHistory(),
                                                    QStringLiteral("default"));
    });
}

// ---- canvas size -------------------------------------------------------------

void ImageMenuModalTool::OnCanvasSize()
{
    IDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = GetDocument();
    if (!view || !document || document->GetLockState())
        return;
    VLCanvasSize dialog(document->GetDPI(), document->GetDocumentSize(), view->GetView());
    VLApplication::SendStatisticsEvent(QStringLiteral("image_canvas_size_open"));
    // Only a result of 1 applies the dialog; any other way of closing it counts as a cancel and
    // leaves the document alone.
    if (dialog.Exec() != 1) {
        VLApplication::SendStatisticsEvent(QStringLiteral("image_canvas_size_cancel"));
        return;
    }
    ResizeCanvas(dialog.GetNewSize(), dialog.GetAnchor());
    VLApplication::SendStatisticsEvent(QStringLiteral("image_canvas_size_apply"));
}

// Expects the caller to have checked the lock, as OnCanvasSize does; here only the view and
// document are tested. An unchanged size returns before any command is made.
void ImageMenuModalTool::ResizeCanvas(const QSize& size, int anchor)
{
    IDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = GetDocument();
    if (!view || !document)
        return;
    const QSize old = document->GetDocumentSize();
    if (size == old)
        return;
    const QTransform transform = VLCanvasTransforms::AnchorTransform(old, size, anchor);
    Guarded(ImageMenuText("Cannot resize. Unexpected error occurred."), [&] {
        return ChangeCommandHelper::MakeCropCommand(document, ImageMenuText("Canvas resize"), transform, size, true, false,
                                                    view->GetHistory(), QStringLiteral("default"));
    });
}

// ---- image size --------------------------------------------------------------

void ImageMenuModalTool::OnImageSize()
{
    IDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = GetDocument();
    if (!view || !document || document->GetLockState())
        return;
    VLImageSize dialog(document->GetDPI(), document->GetDocumentSize(), view->GetView());
    VLApplication::SendStatisticsEvent(QStringLiteral("image_image_size_open"));
    if (dialog.Exec() != 1) {
        VLApplication::SendStatisticsEvent(QStringLiteral("image_image_size_cancel"));
        return;
    }
    ResizeImage(dialog.GetNewSize(), dialog.GetDPI(), dialog.IsResample(), dialog.GetResampleMode());
    VLApplication::SendStatisticsEvent(QStringLiteral("image_image_size_apply"));
}

void ImageMenuModalTool::ResizeImage(const QSize& size, double dpi, bool resample, int resampleMode)
{
    IDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = GetDocument();
    if (!view || !document || !view->GetHistory())
        return;
    // Forces the mode into the range from NearestNeighbor to Lanczos before the cast, so a number
    // outside it becomes the nearer end instead of an invalid enum value.
    const int mode = qBound(int(ImageSizeCommandData::NearestNeighbor), resampleMode, int(ImageSizeCommandData::Lanczos));
    // Both pointers live outside the lambda so that the cleanup can reach them. Each is set to
    // null as soon as its object is handed over, so at any throw the cleanup deletes just what is
    // still held here, and deleting null does nothing.
    ImageSizeCommand* command = nullptr;
    ImageSizeCommandData* data = nullptr;
    Guarded(
        ImageMenuText("Cannot resize the image. Unexpected error occurred."),
        [&] {
            data = new ImageSizeCommandData;
            data->Init(document, document->GetDocumentSize(), document->GetDPI(), size, dpi, resample,
                       ImageSizeCommandData::ResampleType(mode));
            command = new ImageSizeCommand(document);
            command->setText(ImageMenuText("Resize image"));
            command->SetCommandData(data);
            // The command has the data now; keeping the pointer would let the cleanup delete it a
            // second time.
            data = nullptr;
            KestUndoStack* stack = view->GetHistory();
            ImageSizeCommand* pushed = command;
            command = nullptr; // the stack owns it from the call on
            stack->push(pushed);
            return true;
        },
        [&] {
            delete command;
            delete data;
        });
}

// ---- auto crop ---------------------------------------------------------------

void ImageMenuModalTool::OnAutoCrop()
{
    IDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = GetDocument();
    if (!view || !document || document->GetLockState())
        return;
    const VLCanvasTransforms::AutoCropValues stored = VLCanvasTransforms::ReadAutoCropValues();
    VLAutoCrop dialog(view->GetView());
    dialog.SetMode(VLAutoCrop::Mode(stored.mode));
    dialog.SetArea(VLAutoCrop::Areas(stored.area));
    dialog.SetTolerance(stored.tolerance);
    VLApplication::SendStatisticsEvent(QStringLiteral("image_auto_crop_open"));
    if (dialog.Exec() != 1) {
        VLApplication::SendStatisticsEvent(QStringLiteral("image_auto_crop_cancel"));
        return;
    }
    VLCanvasTransforms::AutoCropValues chosen;
    chosen.mode = int(dialog.GetMode());
    chosen.area = int(dialog.GetArea());
    chosen.tolerance = dialog.GetTolerance();
    VLCanvasTransforms::WriteAutoCropValues(chosen);
    // Read back after writing, so the crop runs with the values as the settings return them, the
    // same ones the next dialog will start from.
    const VLCanvasTransforms::AutoCropValues values = VLCanvasTransforms::ReadAutoCropValues();
    AutoCrop(values.mode, values.area, values.tolerance);
    VLApplication::SendStatisticsEvent(QStringLiteral("image_auto_crop_apply"));
}

// Works in two stages: it finds the rectangle to keep under a read lock, then crops to it once the
// lock is gone. The lock state of the document is the caller's to check.
void ImageMenuModalTool::AutoCrop(int mode, int area, int tolerance)
{
    IDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = GetDocument();
    if (!view || !document)
        return;
    QWidget* parent = view->GetView();
    // Shown when no border average can be had for the chosen sides, and when the crop command
    // reports that it did nothing.
    auto nothing = [parent] {
        KTMessageBox::Warning(parent, QStringLiteral("Velmora"), ImageMenuText("Nothing to crop."), KTMessageBox::Close,
                              KTMessageBox::Close);
    };
    VLApplication::FlushData();
    ImageMenuWaitCursor cursor;
    const QSize canvas = document->GetDocumentSize();
    // A negative tolerance becomes 0 before the cast; -1 taken straight to unsigned would turn
    // into a huge threshold.
    const unsigned threshold = unsigned(qMax(0, tolerance));
    bool noSide = false;
    QRect found;
    const bool ran = Guarded(
        ImageMenuText("Cannot crop. Unexpected error occurred."),
        [&] {
            // Held to the end of this lambda, and so released before the crop command below
            // changes the document. Layer 0 is read as the composite image.
            KTDocumentLayerLockerForRead lock(document, 0);
            const VLImageRGBA32* composite = document->GetLayerImageForRead(0);
            if (!composite)
                return false;
            KTRGBA32i colour;
            // Mode 0 looks for a transparent border. Modes 1 and 2 compare against the colour of
            // the first or last pixel: on an 800 by 600 canvas these are (0, 0) and (799, 599).
            // Any other mode compares against the average colour of the border on the sides in
            // area.
            switch (mode) {
            case 0:
                found = KTSelectionMaskHelper::MakeImageTransparencyBorder(*composite, threshold);
                break;
            case 1:
            case 2: {
                const QPoint at = mode == 1 ? QPoint(0, 0) : QPoint(canvas.width() - 1, canvas.height() - 1);
                if (!document->GetLayerPixel(0, at, colour))
                    return false;
                found = KTSelectionMaskHelper::MakeImageBrightnessBorder(*composite, threshold, colour);
                break;
            }
            default: {
                quint32 average = 0;
                // The comma expression sets noSide and then returns false, which tells this case
                // apart from the other false returns; those end without the "Nothing to crop."
                // message.
                if (!VLCanvasTransforms::BorderAverage(*composite, area, &average))
                    return noSide = true, false;
                found = KTSelectionMaskHelper::MakeImageBrightnessBorder(*composite, threshold, KTRGBA32i(average));
                break;
            }
            }
            return true;
        },
        [&cursor] { cursor.Restore(); });
    if (!ran) {
        cursor.Restore();
        if (noSide)
            nothing();
        return;
    }
    const QRect kept = VLCanvasTransforms::KeepSides(found, canvas, area);
    // Put back before the crop, because the Guarded call below has no cleanup and its warning
    // would otherwise appear under the wait cursor.
    cursor.Restore();
    const bool cropped = Guarded(ImageMenuText("Cannot crop. Unexpected error occurred."), [&] {
        // Moves the kept rectangle's corner to the origin: one starting at (10, 20) and 300 by 200
        // in size gives a shift of (-10, -20) and a 300 by 200 canvas. The keep argument is false
        // here, while the other crop commands in this class pass true.
        return ChangeCommandHelper::MakeCropCommand(document, ImageMenuText("Auto crop"),
                                                    QTransform::fromTranslate(-kept.left(), -kept.top()), kept.size(),
                                                    false, false, view->GetHistory(), QStringLiteral("default"));
    });
    if (!cropped)
        nothing();
}

// ---- reveal all, quarter turns and flips ------------------------------------

void ImageMenuModalTool::OnRevealAll()
{
    KTDocumentInterface* document = GetDocument();
    if (!document || document->GetLockState())
        return;
    VLApplication::SendStatisticsEvent(QStringLiteral("image_reveal_all"));
    const QRect canvas(QPoint(0, 0), document->GetDocumentSize());
    const QRect united = VLCanvasTransforms::RevealAllRect(document);
    // The canvas already covers everything to be revealed, so no command is made.
    if (united == canvas)
        return;
    // A side exactly at the limit is still accepted. The test comes before RunCropCommand, so an
    // oversized result leaves the document untouched.
    if (united.width() > int(KTDocumentInterface::MAX_DOC_DIMENSION) ||
        united.height() > int(KTDocumentInterface::MAX_DOC_DIMENSION)) {
        KTMessageBox::Warning(KTMdiArea::MainWindow(), ImageMenuText("Operation error"),
                              ImageMenuText("Cannot execute Reveal All. Maximum dimentions exceeded."),
                              KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    // The left and top of the united rectangle can be negative. With (-50, -20) the shift is (50,
    // 20), which brings content beyond the old top left corner onto the canvas.
    RunCropCommand(QTransform::fromTranslate(-united.left(), -united.top()), united.size(), true,
                   ImageMenuText("Reveal All"));
}

// Common path of the four turn and flip slots. TurnTransform returns the transform and fills in
// size, the canvas size that goes with it, so both must come from the same call.
void ImageMenuModalTool::Turn(int turn, const QString& name, const char* event)
{
    KTDocumentInterface* document = GetDocument();
    if (!document || document->GetLockState())
        return;
    QSize size;
    const QTransform transform =
        VLCanvasTransforms::TurnTransform(VLCanvasTransforms::Turn(turn), document->GetDocumentSize(), &size);
    RunCropCommand(transform, size, true, name);
    VLApplication::SendStatisticsEvent(QLatin1String(event));
}

void ImageMenuModalTool::OnRotate90CCW()
{
    Turn(VLCanvasTransforms::Rotate90CCW, ImageMenuText("Rotate image 90 ccw"), "image_rotate");
}

void ImageMenuModalTool::OnRotate90CW()
{
    Turn(VLCanvasTransforms::Rotate90CW, ImageMenuText("Rotate image 90 cw"), "image_rotate");
}

void ImageMenuModalTool::OnFlipVertical()
{
    Turn(VLCanvasTransforms::FlipVertical, ImageMenuText("Flip image vertically"), "image_flip");
}

void ImageMenuModalTool::OnFlipHorizontal()
{
    Turn(VLCanvasTransforms::FlipHorizontal, ImageMenuText("Flip image horizontally"), "image_flip");
}
