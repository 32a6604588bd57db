/*
 * Brings an image file into the current document as one undoable step. The menu slot asks for a
 * name and PlaceFile then runs the stages in order: decode the file, shrink the picture to the
 * canvas, push it as a raster layer and start the free transform. A failed decode ends the chain
 * before the document is touched. The undo macro opened in AddLayer is still open on return while
 * the transformation is active. The action's enabled state follows the lock signals of the
 * document last set.
 */
#include "VLPlaceEmbeddedLayer.h"

#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTMessageBox.h"
#include "KestUndoStack.h"
#include "MainMenuActionEntry.h"
#include "NewLayerCommand.h"
#include "NewRasterLayerData.h"
#include "TransformationTool.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLDocumentIO.h"
#include "VLDocumentView.h"
#include "VLEngineLog.h"
#include "VLFileDialog.h"
#include "VLFileNameConversion.h"
#include "VLImageFileManager.h"
#include "VLImageFileReader.h"
#include "VLMenuManager.h"
#include "VLTransformImage.h"
#include "WarpSelectionCommand.h"
#include "WarpSelectionCommandData.h"

#include <QAction>
#include <QFileInfo>
#include <QTransform>

#include <stdexcept>

namespace {

// One-shot and shared by all instances: AddLayer clears it before throwing, so the placing after
// the failed one works normally.
bool g_failNextPush = false;

} // namespace

VLPlaceEmbeddedLayer::VLPlaceEmbeddedLayer(QObject* parent) : QObject(parent)
{
    m_action = new QAction(tr("Place Embedded"), this);
    m_action->setEnabled(false);
    m_entry = std::make_unique<MainMenuActionEntry>(m_action.data(), QList<int>{VLMenuManager::FileMenu, 4});
    connect(m_action, &QAction::triggered, this, &VLPlaceEmbeddedLayer::OnPlaceEmbeddedAction);
}

VLPlaceEmbeddedLayer::~VLPlaceEmbeddedLayer()
{
    // The entry was built on the action's raw pointer, so it goes before the action does.
    m_entry.reset();
    delete m_action;
}

void VLPlaceEmbeddedLayer::FailNextPushForTesting()
{
    g_failNextPush = true;
}

void VLPlaceEmbeddedLayer::SetDocumentView(IDocumentView* view)
{
    // Dropping the old connections first keeps a document that is no longer current from switching
    // the action, and keeps a second call with the same document from connecting twice.
    if (m_document)
        m_document->disconnect(this);
    m_view = view;
    m_document = view ? view->GetDocument() : nullptr;
    if (m_document) {
        connect(m_document, &KTDocumentInterface::Locked, this, &VLPlaceEmbeddedLayer::DocumentLocked);
        connect(m_document, &KTDocumentInterface::Unlocked, this, &VLPlaceEmbeddedLayer::DocumentUnlocked);
    }
    // The signals report only later changes, so a document that is already locked when its view
    // arrives has to be asked here.
    if (m_action)
        m_action->setEnabled(m_document && !m_document->GetLockState());
}

void VLPlaceEmbeddedLayer::DocumentLocked()
{
    if (m_action)
        m_action->setEnabled(false);
}

void VLPlaceEmbeddedLayer::DocumentUnlocked()
{
    if (m_action)
        m_action->setEnabled(m_document != nullptr);
}

void VLPlaceEmbeddedLayer::OnPlaceEmbeddedAction()
{
    const QString filter = VLImageFileManager::GetFilterForRead();
    QString fileName;
    // With no readable format the dialog is skipped, and the empty name takes the same path as a
    // cancelled dialog.
    if (!filter.isEmpty())
        fileName = VLFileDialog::GetOpenFileName(tr("Open image"), VLApplication::GetPathOpen(), filter);
    if (fileName.isEmpty()) {
        VLApplication::SendStatisticsEvent(QStringLiteral("place_embedded_cancel"));
        return;
    }
    // The folder is remembered before the read, so the next dialog starts there even when this
    // file turns out to be unreadable.
    VLApplication::SetPathOpen(QFileInfo(fileName).absolutePath());
    PlaceFile(fileName);
}

bool VLPlaceEmbeddedLayer::PlaceFile(const QString& fileName)
{
    KTDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return false;
    bool ok = false;
    const VLImage<KTRGBA32i, 128, 128> picture = ReadImage(fileName, &ok);
    if (!ok)
        return false;
    QPoint position;
    const VLImage<KTRGBA32i, 128, 128> placed = FitToCanvas(picture, document->GetDocumentSize(), &position);
    const QString name = VLFileNameConversion::GetCompleteBaseFileName(fileName, VLImageFileManager::GetFilterForRead());
    AddLayer(name, placed, position);
    return true;
}

VLImage<KTRGBA32i, 128, 128> VLPlaceEmbeddedLayer::ReadImage(const QString& fileName, bool* ok)
{
    *ok = false;
    VLImage<KTRGBA32i, 128, 128> image;
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    // A name that no longer exists returns quietly with ok false; the warning below is for files
    // that exist but have no reader.
    const QFileInfo info(fileName);
    if (!files || !info.exists())
        return image;
    // As opening does: a pipe or device would hold the reader at its first
    // read, and a suffix without a reader gets the message, not an assertion.
    VLImageFileReader* reader = info.isFile() ? files->CreateReader(info.suffix()) : nullptr;
    if (!reader) {
        KTMessageBox::Warning(nullptr, tr("Warning"),
                              tr("File \"%1\" cannot be opened. Unsupported file format.")
                                  .arg(VLFileNameConversion::GetWrappableFileName(fileName)),
                              KTMessageBox::Close, KTMessageBox::Close);
        return image;
    }
    if (VLCMSManager* cms = VLCMSManager::GetInstance())
        reader->SetWorkingProfile(cms->GetRGBProfile(cms->GetWorkingRGBIndex()));
    image = reader->ReadImage(fileName, false, nullptr);
    // The status is fetched before the release, because the reader must not be used afterwards.
    int status = reader->GetStatus();
    files->ReleaseReader(reader);
    // A reader that answers success without a picture failed all the same.
    if (status == 0 && image.IsEmpty())
        status = 256;
    if (status == 0) {
        *ok = true;
        return image;
    }
    // Required by the shared message function; its answer is ignored because there is no list of
    // files to continue.
    bool proceed = true;
    VLDocumentIO::ReportReadStatus(status, fileName, &proceed);
    return VLImage<KTRGBA32i, 128, 128>();
}

// Only shrinks; a picture that already fits keeps its size and is just centred. Width is limited
// first and the height check then sees the reduced height, so both limits hold. For example,
// 2000x4000 on a 1000x1000 canvas becomes 1000x2000, then 1000x1000 times the ratio 0.5, that is
// 500x1000 at position (250, 0).
VLImage<KTRGBA32i, 128, 128> VLPlaceEmbeddedLayer::FitToCanvas(const VLImage<KTRGBA32i, 128, 128>& image,
                                                               const QSize& canvas, QPoint* position)
{
    const int w = image.Width(), h = image.Height();
    const int cw = canvas.width(), ch = canvas.height();
    // An image of zero height would otherwise divide by zero.
    const double ratio = h > 0 ? double(w) / h : 1.0;
    int width = w, height = h;
    bool scaled = false;
    if (width > cw) {
        width = cw;
        height = int(cw / ratio);
        scaled = true;
    }
    if (height > ch) {
        height = ch;
        width = int(ch * ratio);
        scaled = true;
    }
    *position = QPoint((cw - width) / 2, (ch - height) / 2);
    // Truncation can reach zero for very flat pictures: 10000x5 on a canvas 1000 wide gives a
    // height of int(0.5) = 0, and the picture is returned as it came.
    if (!scaled || width <= 0 || height <= 0)
        return image;
    QTransform transform;
    // Both quads list their corners in the same order, starting at the origin, so the resulting
    // transform is a plain scale without rotation or mirroring.
    const QPolygonF from({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
    const QPolygonF to({QPointF(0, 0), QPointF(width, 0), QPointF(width, height), QPointF(0, height)});
    if (!QTransform::quadToQuad(from, to, transform))
        return image;
    VLImage<KTRGBA32i, 128, 128> fitted(width, height);
    // Starts fully transparent, so pixels the transform does not write carry no leftover content.
    fitted.Fill(KTRGBA32i(0u));
    TransformImage(image, transform, fitted);
    return fitted;
}

void VLPlaceEmbeddedLayer::AddLayer(const QString& name, const VLImage<KTRGBA32i, 128, 128>& image,
                                    const QPoint& position)
{
    KTDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    VLDocumentView* view = m_view ? m_view->GetView() : nullptr;
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KestUndoStack* stack = view ? view->GetHistory() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    // Everything is checked before the macro opens, so this return leaves the undo history
    // untouched.
    if (!document || !model || !stack || !selection) {
        VL_LOG(QStringLiteral("Assert failed"));
        return;
    }
    auto data = std::make_unique<NewRasterLayerData>();
    data->SetRaster(image);
    data->SetRasterPos(position);
    data->SetName(name);
    data->SetLocks(0);
    data->SetOpacity(1.0);
    data->SetBlendMode(0);
    data->SetLayerID(1);
    data->SetMaskCreated(false);
    data->SetClippingMaskCreated(false);
    stack->beginMacro(tr("Place Embedded"), QStringLiteral("default"));
    // A layer that could not be added ends the placing: the macro is taken
    // back, so nothing later folds into it.
    try {
        // Thrown inside the try block so that the test takes the same path as a real refusal.
        if (g_failNextPush) {
            g_failNextPush = false;
            throw std::runtime_error("the layer was refused");
        }
        auto command = std::make_unique<NewLayerCommand>(model, selection, true);
        // Ownership moves by release: the data goes to the command here and the command to the
        // stack on the next line. Until then the unique pointers free them if something throws.
        command->SetCommandData(data.release());
        stack->push(command.release());
    } catch (const std::exception& error) {
        VLLogUnexpected(__FILE__, __LINE__, error);
        stack->abortMacro();
        return;
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        stack->abortMacro();
        // Unknown exceptions travel on to the caller once the macro is taken back, while standard
        // ones end here after being logged.
        throw;
    }
    if (!document->GetSelectionGeometry().isEmpty()) {
        auto* cleared = new WarpSelectionCommandData;
        // The mask and its offset must be captured before ClearSelection, or undo would have
        // nothing to restore. The empty redo image stands for no selection.
        cleared->SetUndoImage(document->GetSelectionMask(), document->GetSelectionMaskOffset());
        document->ClearSelection();
        cleared->SetRedoImage(VLImage<KTRGBA32i, 128, 128>(), QPoint(0, 0));
        auto* command = new WarpSelectionCommand(document);
        command->SetCommandData(cleared);
        stack->push(command);
    }
    TransformationTool* transform = TransformationTool::Instance();
    transform->BeginFreeTransform(nullptr, true);
    // The transformation closes the macro when it ends; one that did not
    // start leaves the placed layer as its own row.
    if (!transform->IsActive())
        stack->endMacro();
}
