#include "KTBatchView.h"

#include "KTBatchView_p.h"

#include "VLBatchFSSettings.h"

#include <KTBatchDocument.h>
#include <KTBatchOutput.h>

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
    if (!document) {
        d->settings->SetSettings(nullptr);
        return;
    }
    // Taking a document changes nothing the user would be asked to save; a
    // batch read from a file keeps its format ("Original" too), which the
    // panel would otherwise move to JPEG as for a new batch.
    const int state = document->ModificationState();
    KTBatchOutputSettings* settings = document->GetOutputSettings();
    QString format;
    QByteArray options;
    settings->GetFormat(format, options);
    d->settings->SetSettings(settings);
    if (!document->GetFileName().isEmpty()) {
        settings->SetFormat(format, options);
        d->settings->SetSettings(settings);
    }
    document->SetModificationState(state);
    OnDocumentNameChanged(document->GetDocumentName());
    connect(document, &KTBatchDocument::DocumentNameChanged, this, &KTBatchView::OnDocumentNameChanged);
    // A batch read into the document shows its crop and format in the
    // panel's toggles, and keeps its format as read.
    connect(document, &KTBatchDocument::DocumentRead, this,
            [this, settings] { d->settings->SetSettings(settings); });
}

void KTBatchView::OnDocumentNameChanged(const QString& name)
{
    setWindowTitle(name);
    emit TitleUpdated(name);
}
