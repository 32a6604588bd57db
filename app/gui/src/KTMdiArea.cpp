/*
 * Keeps the list of open document views behind one global object and works out names for copies of
 * documents. The static methods forward to the instance and give null or an empty list when there
 * is none. Open creates a view, records it and announces it by signal, and the view's destruction
 * takes it off the list again. Documents does not use that list: it goes through the widgets of
 * the document manager's area.
 */
#include "KTMdiArea.h"

#include "KTDocumentManager.h"
#include "KestAppKeyHook.h"
#include "MdiArea.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <VLDiagnostics.h>

#include <QFileInfo>
#include <QMainWindow>
#include <QRegExp>

namespace {

// The number after "_copy" at the end of a text; 0 without one.
qint64 CopyNumber(const QString& text, const QRegExp& copySuffix)
{
    // For "photo_copy12" the suffix starts at 5, the tail is "_copy12" and the result is 12. A
    // bare "_copy" gives 0, and so does a number too large for qint64, because toLongLong returns
    // 0 on overflow.
    const int at = copySuffix.indexIn(text);
    if (at < 0)
        return 0;
    const QString tail = text.mid(at);
    const QRegExp number(QStringLiteral("(\\d+)$"));
    const int digits = number.indexIn(tail);
    return digits < 0 ? 0 : tail.mid(digits).toLongLong();
}

KTDocumentInterface* DocumentOf(const VLDocumentView* view)
{
    const KTDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

} // namespace

KTMdiArea* KTMdiArea::m_pInstance = nullptr;

KTMdiArea::KTMdiArea(QMainWindow* mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow)
{
    // This check comes before anything is registered. A constructor that throws never reaches its
    // own destructor, so the first instance stays in place.
    if (m_pInstance) {
        VL_LOG(QStringLiteral("You can't create more than one global data object."));
        throw VLAssertError("second document area facade");
    }
    m_pInstance = this;
    m_keyHook = KestAppKeyHook::instance();
    connect(m_keyHook, &KestAppKeyHook::KeyPressed, this, &KTMdiArea::OnGlobalKeyPressed);
    connect(m_keyHook, &KestAppKeyHook::KeyReleased, this, &KTMdiArea::OnGlobalKeyReleased);
}

KTMdiArea::~KTMdiArea()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

KTMdiArea* KTMdiArea::instance()
{
    return m_pInstance;
}

QMainWindow* KTMdiArea::MainWindow()
{
    return m_pInstance ? m_pInstance->GetMainWindow() : nullptr;
}

QList<KTDocumentInterface*> KTMdiArea::Documents()
{
    QList<KTDocumentInterface*> documents;
    const MdiArea* area = KTDocumentManager::GetDocumentArea();
    if (!area)
        return documents;
    const QList<QWidget*> widgets = area->Documents();
    for (QWidget* widget : widgets) {
        // Widgets of other types, and windows that have no view, model or document yet, are left
        // out, so the result holds no null pointers.
        if (const auto* window = qobject_cast<VLDocumentWidget*>(widget)) {
            if (KTDocumentInterface* document = DocumentOf(window->GetView()))
                documents.append(document);
        }
    }
    return documents;
}

QString KTMdiArea::MakeDefaultCopyName(KTDocumentInterface* document)
{
    if (!document)
        return QString();
    // baseName ends at the first dot and completeSuffix starts after it, so "a.b.png" becomes
    // "a_copy1.b.png".
    const QFileInfo name(document->GetDocumentName());
    QString base = name.baseName();
    const QRegExp copySuffix(tr("(_copy(%1)?)$").arg(QStringLiteral("\\d+")));
    // The number has to be read before the next line strips the suffix. The "_copy" text goes
    // through tr in the patterns and in the results, so translations must change all of them alike
    // or existing copies are no longer recognised.
    qint64 number = CopyNumber(base, copySuffix);
    base.remove(copySuffix);

    // Characters of regular-expression meaning in the base stand for
    // themselves, and the copies are compared without their suffix, as the
    // base is.
    const QRegExp sibling(tr("^(%1_copy(%2)?)$").arg(QRegExp::escape(base), QStringLiteral("\\d+")));
    const QList<KTDocumentInterface*> open = Documents();
    // The highest number among the open copies wins: for "photo_copy2.png" with "photo_copy5.jpg"
    // open, number goes from 2 to 5 and the result is "photo_copy6.png". Extensions play no part
    // in the comparison, and files that are not open are not considered.
    for (KTDocumentInterface* other : open) {
        const QString otherBase = QFileInfo(other->GetDocumentName()).baseName();
        if (sibling.exactMatch(otherBase))
            number = qMax(number, CopyNumber(otherBase, copySuffix));
    }
    const QString next = QString::number(number + 1);
    if (!name.suffix().isEmpty())
        return tr("%1_copy%2.%3").arg(base, next, name.completeSuffix());
    return tr("%1_copy%2").arg(base, next);
}

VLDocumentView* KTMdiArea::DocumentOpen(KTDocumentInterface* document)
{
    return m_pInstance ? m_pInstance->Open(document) : nullptr;
}

QList<VLDocumentView*> KTMdiArea::Views()
{
    return m_pInstance ? m_pInstance->GetViews() : QList<VLDocumentView*>();
}

VLDocumentView* KTMdiArea::GetViewAt(KTDocumentInterface* document)
{
    const QList<VLDocumentView*> views = Views();
    for (VLDocumentView* view : views) {
        // The test for null keeps a null document from matching a view that has none. If several
        // views show the same document, the one opened first is returned.
        if (document && DocumentOf(view) == document)
            return view;
    }
    return nullptr;
}

VLDocumentView* KTMdiArea::CurrentView()
{
    return m_pInstance ? m_pInstance->GetCurrentView() : nullptr;
}

KTDocumentInterface* KTMdiArea::CurrentDocument()
{
    return m_pInstance ? m_pInstance->GetCurrentDocument() : nullptr;
}

VLDocumentView* KTMdiArea::Open(KTDocumentInterface* document)
{
    auto* view = new VLDocumentView(nullptr);
    view->SetDocument(document);
    // The view is listed before the signal goes out, so a receiver can already find it through
    // Views or GetViewAt. A document that is already open gets a further view.
    m_views.append(view);
    connect(view, &QObject::destroyed, this, [this, view] { OnViewDestroyed(view); });
    emit RegisterDocumentView(view);
    return view;
}

void KTMdiArea::OnViewDestroyed(VLDocumentView* view)
{
    // QObject emits destroyed from its own destructor, when the view part is already gone. The
    // pointer may only be compared here, not followed.
    m_views.removeAll(view);
}

void KTMdiArea::OnGlobalKeyPressed(int)
{
}

void KTMdiArea::OnGlobalKeyReleased(int)
{
}

QList<VLDocumentView*> KTMdiArea::GetViews() const
{
    return m_views;
}

VLDocumentView* KTMdiArea::GetCurrentView() const
{
    // value returns the null default when the index is outside the list, as with no views open.
    return m_views.value(m_currentIndex, nullptr);
}

KTDocumentInterface* KTMdiArea::GetCurrentDocument() const
{
    return DocumentOf(GetCurrentView());
}

QMainWindow* KTMdiArea::GetMainWindow() const
{
    return m_mainWindow;
}
