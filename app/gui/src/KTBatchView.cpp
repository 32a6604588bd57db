#include "KTBatchView.h"

#include "KTBatchView_p.h"

#include <KTBatchDocument.h>

KTBatchView::KTBatchView(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(std::make_unique<KTBatchViewPrivate>(this))
{
}

KTBatchView::~KTBatchView()
{
    delete d->document.data();
}

KTBatchDocument* KTBatchView::GetDocument() const
{
    return d->document;
}

void KTBatchView::SetDocument(KTBatchDocument* document)
{
    if (document == d->document)
        return;
    if (d->document)
        disconnect(d->document, nullptr, this, nullptr);
    d->document = document;
    if (!document)
        return;
    OnDocumentNameChanged(document->GetDocumentName());
    connect(document, &KTBatchDocument::DocumentNameChanged, this, &KTBatchView::OnDocumentNameChanged);
}

void KTBatchView::OnDocumentNameChanged(const QString& name)
{
    setWindowTitle(name);
    emit TitleUpdated(name);
}
