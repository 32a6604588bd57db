#include "KTMdiArea.h"

#include <VLDiagnostics.h>

#include <QMainWindow>

KTMdiArea* KTMdiArea::m_pInstance = nullptr;

KTMdiArea::KTMdiArea(QMainWindow* mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow)
{
    if (m_pInstance) {
        VL_LOG(QStringLiteral("You can't create more than one global data object."));
        throw VLAssertError("second document area facade");
    }
    m_pInstance = this;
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
    return m_pInstance ? m_pInstance->m_mainWindow : nullptr;
}
