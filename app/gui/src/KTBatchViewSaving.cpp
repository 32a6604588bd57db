// Saving and loading a batch (KTBatchView, KTBatchViewPrivate) in its file.

#include "KTBatchView.h"

#include "KTBatchView_p.h"

#include "KTBatchPreview.h"

#include <KTBatchDocument.h>
#include <KTBatchInputModel.h>
#include <KTMessageBox.h>
#include <KTStyle.h>
#include <KTStyleProxy.h>
#include <VLApplication.h>
#include <VLDiagnostics.h>
#include <VLFileDialog.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>

// --- saving and loading -------------------------------------------------------

bool KTBatchViewPrivate::WriteTo(const QString& path)
{
    // The edited effects live in the edit proxy while Serialize works on the document, so they are
    // copied over first. Without this call the file would hold the style from before the latest
    // edits.
    view->SyncStyle();
    const QString text = document->Serialize(nullptr);
    // Through a temporary file: a write that fails leaves the old file whole.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream << text;
        // The stream buffers its text. Flushing first lets a failed write show in status() and
        // hands every byte to the file before commit(). A bad status skips commit(), and the
        // temporary file is then dropped together with the QSaveFile.
        stream.flush();
        written = stream.status() == QTextStream::Ok && file.commit();
    }
    if (!written) {
        VL_LOG(QStringLiteral("Batch file \"%1\" cannot be written: %2").arg(path, file.errorString()));
        KTMessageBox::Warning(view, KTBatchView::tr("Warning"),
                              KTBatchView::tr("Batch file \"%1\" cannot be saved.")
                                  .arg(QDir::toNativeSeparators(path)));
    }
    return written;
}

// Returns true only once the batch is in its file. A missing document, a cancelled dialog and a
// failed write all give false, and each leaves the modification state as it was.
bool KTBatchView::Save()
{
    if (!d->document)
        return false;
    if (d->document->GetFileName().isEmpty())
        return d->SaveAs();
    if (!d->WriteTo(d->document->GetFileName()))
        return false;
    d->document->SetModificationState(0);
    return true;
}

void KTBatchView::OnBatchSave()
{
    Save();
}

bool KTBatchViewPrivate::SaveAs()
{
    if (!document)
        return false;
    // The suggested name loses just its last suffix: a document named "summer.v2.batch" is offered
    // as "summer.v2".
    QString path = VLFileDialog::GetSaveFileName(KTBatchView::tr("Batch save as"), VLApplication::GetBatchPathOpen(),
                                                 KTBatchView::tr("Batches (*.batch)"),
                                                 QFileInfo(document->GetDocumentName()).completeBaseName());
    if (path.isEmpty())
        return false;
    // "prints.BATCH" is kept as typed, while "prints.txt" becomes "prints.txt.batch".
    if (!path.endsWith(QLatin1String(".batch"), Qt::CaseInsensitive))
        path += QLatin1String(".batch");
    VLApplication::SetBatchPathOpen(QFileInfo(path).absolutePath());
    if (!WriteTo(path))
        return false;
    // File, name and state change after the write has succeeded, so a failed write leaves the
    // document tied to its former file.
    document->SetFileName(path);
    document->SetDocumentName(QFileInfo(path).fileName());
    document->SetModificationState(0);
    return true;
}

void KTBatchView::OnBatchSaveAs()
{
    d->SaveAs();
}

void KTBatchView::OnBatchLoad()
{
    if (!d->document)
        return;
    const QString path = VLFileDialog::GetOpenFileName(tr("Batch open"), VLApplication::GetBatchPathOpen(),
                                                       tr("Batches (*.batch)"));
    if (path.isEmpty())
        return;
    VLApplication::SetBatchPathOpen(QFileInfo(path).absolutePath());
    QFile file(path);
    bool read = file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (read) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        // The document announces the read; its answer loads the style and
        // the output panel.
        read = d->document->Deserialize(stream.readAll());
    }
    if (!read) {
        // The document keeps its name, file and state: a later Save must not
        // write it over the file that could not be read.
        KTMessageBox::Warning(this, tr("Warning"),
                              tr("Batch file \"%1\" cannot be opened.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    d->document->SetFileName(path);
    d->document->SetDocumentName(QFileInfo(path).fileName());
    d->RefreshInputs(false);
    // Set after the names and inputs, so whatever state those steps leave behind, the batch counts
    // as unmodified, just as after a save.
    d->document->SetModificationState(0);
    if (!d->styleButtons.isEmpty())
        d->CheckStyleButton(d->styleButtons.first());
    d->addEffect->setEnabled(true);
    d->removeEffect->setEnabled(true);
    d->preview->SetInputFile(QString());
}

// Empties the inputs, the effects and the output settings but keeps the document's file name. The
// modification state is read before the first change and put back after the last, so clearing does
// not count as an edit.
void KTBatchView::OnBatchClear()
{
    if (!d->document)
        return;
    const int state = d->document->ModificationState();
    KTBatchInputModel* input = d->document->GetInputModel();
    if (input && input->rowCount() > 0)
        input->removeRows(0, input->rowCount());
    KTStyle empty;
    if (KTStyle* style = d->document->GetStyle())
        style->Clear();
    // UpdateStyle copies the document's style into the edit proxy, so that style has to be emptied
    // before this call. The processing proxy is not reached by it and gets an empty style
    // separately.
    UpdateStyle();
    d->processingProxy->LoadFromStyle(empty);
    d->document->GetOutputSettings()->RestoreDefault();
    d->document->SetModificationState(state);
}
