#include "VLToolViewTracker.h"

#include "KTDocumentManager.h"
#include "KTDocumentViewAdapter.h"
#include "MdiArea.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

VLToolViewTracker::VLToolViewTracker(QObject* parent) : QObject(parent) {}

VLToolViewTracker::~VLToolViewTracker()
{
    SetCurrent(nullptr);
    qDeleteAll(m_adapters);
}

bool VLToolViewTracker::Start()
{
    if (m_area)
        return true;
    m_area = KTDocumentManager::GetDocumentArea();
    if (!m_area)
        return false;
    connect(m_area.data(), &MdiArea::DocumentActivated, this, &VLToolViewTracker::OnDocumentActivated);
    OnDocumentActivated(m_area->CurrentDocument());
    return true;
}

KTDocumentViewAdapter* VLToolViewTracker::Current() const
{
    return m_current;
}

VLDocumentWidget* VLToolViewTracker::CurrentWidget() const
{
    return m_current ? m_current->GetDocumentWidget() : nullptr;
}

void VLToolViewTracker::OnDocumentActivated(QWidget* widget)
{
    auto* document = qobject_cast<VLDocumentWidget*>(widget);
    SetCurrent(document && document->GetView() ? AdapterOf(document) : nullptr);
}

KTDocumentViewAdapter* VLToolViewTracker::AdapterOf(VLDocumentWidget* widget)
{
    if (KTDocumentViewAdapter* known = m_adapters.value(widget))
        return known;
    auto* adapter = new KTDocumentViewAdapter(widget);
    m_adapters.insert(widget, adapter);
    // The selections the tools make show their marching ants: the view's
    // outline switch starts off and nothing else turns it on yet.
    widget->GetView()->EnableSelectionAnts(true);
    // Whichever goes first, the window or its view, ends the adapter. A view
    // says so as its end begins: by its destroyed() its parts (models,
    // selections, scene) are gone, and the tools let go of them here.
    connect(widget, &QObject::destroyed, this, [this, widget](QObject*) { Drop(widget); });
    connect(widget->GetView(), &VLDocumentView::AboutToBeDestroyed, this, [this, widget] { Drop(widget); });
    connect(widget->GetView(), &QObject::destroyed, this, [this, widget](QObject*) { Drop(widget); });
    connect(adapter, &KTDocumentViewAdapter::DocumentLockChanged, this, [this, adapter](bool locked) {
        if (adapter == m_current)
            emit DocumentLockChanged(locked);
    });
    connect(adapter, &KTDocumentViewAdapter::DocumentStateChanged, this, [this, adapter](int state) {
        if (adapter == m_current)
            emit DocumentStateChanged(state);
    });
    return adapter;
}

void VLToolViewTracker::Drop(QObject* widget)
{
    KTDocumentViewAdapter* adapter = m_adapters.take(widget);
    if (!adapter)
        return;
    if (adapter == m_current)
        SetCurrent(nullptr);
    delete adapter;
}

void VLToolViewTracker::SetCurrent(KTDocumentViewAdapter* adapter)
{
    if (adapter == m_current)
        return;
    KTDocumentViewAdapter* previous = m_current;
    m_current = adapter;
    emit CurrentChanged(previous, adapter);
}
