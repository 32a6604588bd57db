#pragma once

// File > Place Embedded: the picture of an image file comes into the current
// document as a new raster layer, fitted into the canvas and centred, and the
// free transform starts on it at once. The layer, the clearing of the
// selection and the transformation make one undo macro, "Place Embedded":
// applying the transformation closes it, cancelling it takes the macro back
// (the layer and the selection as they were).
//
// A basic tool of the essentials container ("Place Embedded"); it follows
// the current document view.

#include "IDocumentViewTool.h"

#include <VLImage.h>

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class IDocumentView;
class KTDocumentInterface;
class MainMenuActionEntry;
class QAction;

class VLPlaceEmbeddedLayer : public QObject, public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(IDocumentViewTool)

public:
    explicit VLPlaceEmbeddedLayer(QObject* parent = nullptr);
    ~VLPlaceEmbeddedLayer() override;

    void SetDocumentView(IDocumentView* view) override;

    QAction* GetAction() const { return m_action; }

    // The picture of the file, flattened; ok false (and a message for a
    // failed read) when there is none. Only regular files are read.
    static VLImage<KTRGBA32i, 128, 128> ReadImage(const QString& fileName, bool* ok);
    // The picture fitted into the canvas of the size, keeping its aspect, and
    // its centred position.
    static VLImage<KTRGBA32i, 128, 128> FitToCanvas(const VLImage<KTRGBA32i, 128, 128>& image, const QSize& canvas,
                                                    QPoint* position);
    // Places the file's picture into the current document and starts the
    // free transform on it; false when nothing was placed.
    bool PlaceFile(const QString& fileName);
    void AddLayer(const QString& name, const VLImage<KTRGBA32i, 128, 128>& image, const QPoint& position);

    // The next push of the layer fails (tests).
    static void FailNextPushForTesting();

public slots:
    void OnPlaceEmbeddedAction();
    void DocumentLocked();
    void DocumentUnlocked();

private:
    QPointer<IDocumentView> m_view;
    QPointer<KTDocumentInterface> m_document;
    QPointer<QAction> m_action;
    std::unique_ptr<MainMenuActionEntry> m_entry;
};
