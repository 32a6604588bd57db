#include "KTBatchView.h"

#include "KTBatchView_p.h"

#include "VLBatchFSSettings.h"

#include <KTBatchDocument.h>

#include <QHBoxLayout>

KTBatchView::KTBatchView(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(std::make_unique<KTBatchViewPrivate>(this))
{
    auto* layout = new QHBoxLayout(this);
    d->settings = new VLBatchFSSettings(this);
    d->settings->setObjectName(QStringLiteral("m_pSettingsContent"));
    d->settings->setMinimumWidth(340);
    layout->addWidget(d->settings, 0, Qt::AlignTop);
    layout->addStretch();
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
    d->settings->SetSettings(document ? document->GetOutputSettings() : nullptr);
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
