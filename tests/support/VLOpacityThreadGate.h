#pragma once

// Holds a document's opacity thread in an event of its own from
// construction until Open() (or destruction), so that no batch of opacity
// values is applied meanwhile: a value handed over stays on its way for as
// long as the test wants. For the tests of libraries that see the document's
// private headers.

#include <KTDocumentInterface.h>
#include <KTDocumentParamProxy.h>
#include <KTDocumentParamProxyObject.h>

#include <QMetaObject>
#include <QSemaphore>

namespace VLTest {

class OpacityThreadGate
{
public:
    explicit OpacityThreadGate(KTDocumentInterface* document)
    {
        auto* proxy = document->findChild<KTDocumentParamProxy*>(QString(), Qt::FindDirectChildrenOnly);
        m_held = proxy && proxy->GetWorker();
        if (!m_held)
            return;
        QMetaObject::invokeMethod(
            proxy->GetWorker(),
            [this] {
                m_entered.release();
                m_open.acquire();
            },
            Qt::QueuedConnection);
        m_entered.acquire();
    }
    ~OpacityThreadGate() { Open(); }
    OpacityThreadGate(const OpacityThreadGate&) = delete;
    OpacityThreadGate& operator=(const OpacityThreadGate&) = delete;

    // False when the document has no opacity thread to hold.
    bool IsHolding() const { return m_held && !m_opened; }
    void Open()
    {
        if (m_held && !m_opened) {
            m_opened = true;
            m_open.release();
        }
    }

private:
    bool m_held = false;
    bool m_opened = false;
    QSemaphore m_entered;
    QSemaphore m_open;
};

} // namespace VLTest
