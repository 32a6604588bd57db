#pragma once

#include <QPointer>

class KTBatchDocument;
class KTBatchView;
class VLBatchFSSettings;

class KTBatchViewPrivate
{
public:
    explicit KTBatchViewPrivate(KTBatchView* view) : view(view) {}

    KTBatchView* view;
    // Owned; a guarded pointer, since the host may delete a document it
    // took back from the view.
    QPointer<KTBatchDocument> document;
    // The "Output" panel, editing the document's output settings.
    VLBatchFSSettings* settings = nullptr;
};
