#include "KTOperationProgressDlg.h"

#include "KTKeptShortcuts.h"
#include "KTOperationProgressForm.h"

#include <KTTitleBar.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

#include <utility>

void KTOperationProgressForm::Setup(QWidget* content, QString* windowTitle)
{
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("OperationProgress"));
    content->resize(366, 28);
    gridLayout = new QGridLayout(content);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(6, 6, 6, 6);

    m_pProgressLabel = new QLabel(content);
    m_pProgressLabel->setObjectName(QStringLiteral("m_pProgressLabel"));
    m_pProgressLabel->setText(tr("Operation progress:"));
    gridLayout->addWidget(m_pProgressLabel, 0, 0);

    m_pProgressBar = new QProgressBar(content);
    m_pProgressBar->setObjectName(QStringLiteral("m_pProgressBar"));
    m_pProgressBar->setMinimumSize(150, 16);
    m_pProgressBar->setMaximumSize(16777215, 16);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setTextVisible(false);
    gridLayout->addWidget(m_pProgressBar, 0, 1);

    m_pCancel = new QPushButton(content);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    m_pCancel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pCancel->setFixedSize(16, 16);
    m_pCancel->setIcon(QIcon(QStringLiteral("theme:titlebarclose.png")));
    m_pCancel->setToolTip(tr("Cancel operation"));
    gridLayout->addWidget(m_pCancel, 0, 2);

    *windowTitle = tr("Progress");
}

KTOperationProgressDlg::KTOperationProgressDlg(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags), m_form(new KTOperationProgressForm())
{
    // What is typed while it runs is kept for the window behind it.
    SetKeepsShortcutsForItsWindow(true);
    if (TitleBar())
        TitleBar()->hide();
    QString title;
    m_form->Setup(Content(), &title);
    setWindowTitle(title);
    IgnoreResize(true);
    connect(m_form->m_pCancel, &QPushButton::clicked, this, &KTDialog::Reject);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTOperationProgressDlg::~KTOperationProgressDlg()
{
    delete m_form;
}

QString KTOperationProgressDlg::GetProgressLabel() const
{
    return m_form->m_pProgressLabel->text();
}

void KTOperationProgressDlg::SetProgressLabel(QString text)
{
    m_form->m_pProgressLabel->setText(text);
}

void KTOperationProgressDlg::SetProgressMin(int minimum)
{
    m_form->m_pProgressBar->setMinimum(minimum);
}

void KTOperationProgressDlg::SetProgressMax(int maximum)
{
    m_form->m_pProgressBar->setMaximum(maximum);
}

void KTOperationProgressDlg::SetProgressRange(int minimum, int maximum)
{
    m_form->m_pProgressBar->setRange(minimum, maximum);
}

int KTOperationProgressDlg::GetProgressMin() const
{
    return m_form->m_pProgressBar->minimum();
}

int KTOperationProgressDlg::GetProgressMax() const
{
    return m_form->m_pProgressBar->maximum();
}

int KTOperationProgressDlg::GetProgressPos() const
{
    return m_form->m_pProgressBar->value();
}

void KTOperationProgressDlg::SetProgressPos(int val)
{
    m_form->m_pProgressBar->setValue(val);
    if (m_autoAccept && val == m_form->m_pProgressBar->maximum())
        Accept();
}

void KTOperationProgressDlg::SetCancelButtonVisible(bool visible)
{
    m_form->m_pCancel->setVisible(visible);
}

void KTOperationProgressDlg::SetAutoAccept(bool autoAccept)
{
    m_autoAccept = autoAccept;
}

bool KTOperationProgressDlg::IsAutoAccept() const
{
    return m_autoAccept;
}

void KTOperationProgressDlg::keyPressEvent(QKeyEvent*) {}

bool KTOperationProgressDlg::KeepsKeys() const
{
    if (!isVisible())
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    return IsRunning() ? modal == this : modal == nullptr;
}

void KTOperationProgressDlg::Keep(const QList<QKeySequence>& sequences)
{
    if (!m_keysOwner)
        m_keysOwner = OwnerWindow();
    if (m_keysOwner && m_keysOwner != this && !sequences.isEmpty())
        m_keptKeys.append(sequences);
}

void KTOperationProgressDlg::CatchBlockedKeys()
{
    // A key typed into a window the run blocks reaches no widget and no
    // filter; the toolkit only asks its shortcuts, and of those only the
    // dialog's can answer while it runs. So the dialog has one for every key
    // with Control that the program's shortcuts have.
    const QList<QKeySequence> sequences = KTKeptShortcuts::ProgramSequences(this);
    for (const QKeySequence& sequence : sequences) {
        auto* catcher = new QShortcut(sequence, this, nullptr, nullptr, Qt::ApplicationShortcut);
        catcher->setAutoRepeat(false);
        const auto keep = [this, sequence] {
            if (KeepsKeys())
                Keep({sequence});
        };
        connect(catcher, &QShortcut::activated, this, keep);
        connect(catcher, &QShortcut::activatedAmbiguously, this, keep);
        m_catchers.append(catcher);
    }
}

void KTOperationProgressDlg::showEvent(QShowEvent* event)
{
    KTDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Every key typed into a widget of the program asks for its shortcut
    // first: that is where the keys are kept.
    qApp->installEventFilter(this);
    if (IsRunning() && m_catchers.isEmpty())
        CatchBlockedKeys();
}

bool KTOperationProgressDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !KeepsKeys())
        return KTDialog::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (!KTShortcutKeeper::IsKeptStroke(keyEvent))
        return KTDialog::eventFilter(watched, event);
    Keep(KTKeptShortcuts::SequencesOf(keyEvent));
    // Taken: no shortcut answers it now, the dialog's own catchers neither.
    keyEvent->accept();
    return true;
}

void KTOperationProgressDlg::hideEvent(QHideEvent* event)
{
    KTDialog::hideEvent(event);
    // Taken off the screen by the window system, the dialog still runs.
    if (event->spontaneous())
        return;
    qApp->removeEventFilter(this);
    qDeleteAll(std::exchange(m_catchers, {}));
    QWidget* owner = std::exchange(m_keysOwner, nullptr).data();
    KTKeptShortcuts::Hand(owner, std::exchange(m_keptKeys, {}));
}
