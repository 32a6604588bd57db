/*
 * Builds a compact progress panel of label, bar and cancel button, and keeps what the user types
 * meanwhile for the window behind it. The form creates the widgets, and the dialog's setters and
 * getters pass straight through to them. Showing the dialog takes a hold on the program's input
 * line and, during a run, installs shortcuts that catch blocked keys; hiding it deletes the
 * shortcuts and releases the hold.
 */
#include "KTOperationProgressDlg.h"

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

// Fills the given content widget and hands the translated title back through windowTitle, which
// must not be null. The form keeps plain pointers; the widgets belong to content.
void KTOperationProgressForm::Setup(QWidget* content, QString* windowTitle)
{
    // A name the caller has already set is kept.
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
    // 16777215 is Qt's own upper limit for widget sizes, so the bar may grow in width while its
    // height stays at 16.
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
    // The layout holds the dialog at its size hint, so a longer label text widens the window by
    // itself and the user cannot resize it.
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
    // A range of 0 to 0 turns the bar into a busy indicator without a position.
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
    // The given value is compared, not the one the bar took over, so the range must be set first.
    // With a maximum of 50, position 50 accepts the dialog, while 60 is ignored by the bar and
    // does not accept.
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

// Swallows keys without calling the base class, so Escape or Return pressed here does not end the
// dialog.
void KTOperationProgressDlg::keyPressEvent(QKeyEvent*) {}

void KTOperationProgressDlg::CatchBlockedKeys()
{
    // A key typed into a window the run blocks reaches no widget and no
    // filter; the toolkit only asks its shortcuts, and of those only the
    // dialog's can answer while it runs. So the dialog has one for every key
    // that the program's shortcuts have, and puts what it catches in the
    // program's line for the window it stands over.
    const QList<QKeySequence> sequences = KTInputLine::ProgramSequences(this);
    for (const QKeySequence& sequence : sequences) {
        // The application-wide context lets the shortcut answer whichever of the program's windows
        // has the focus.
        auto* catcher = new QShortcut(sequence, this, nullptr, nullptr, Qt::ApplicationShortcut);
        // A key held down counts as one stroke.
        catcher->setAutoRepeat(false);
        // The sequence is captured by value because the lambda outlives the loop.
        const auto keep = [this, sequence] {
            QWidget* owner = OwnerWindow();
            if (isVisible() && IsRunning() && owner && owner != this)
                KTInputLine::SubmitStroke(owner, {sequence});
        };
        connect(catcher, &QShortcut::activated, this, keep);
        // When another active shortcut has the same keys, Qt emits the ambiguous signal instead of
        // the plain one. The catchers copy the program's own sequences, so both signals must lead
        // to the same handler.
        connect(catcher, &QShortcut::activatedAmbiguously, this, keep);
        m_catchers.append(catcher);
    }
}

void KTOperationProgressDlg::showEvent(QShowEvent* event)
{
    KTDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example on restoring a minimized
    // window; the hold and catchers of the first show are still in place then.
    if (event->spontaneous())
        return;
    // What is typed while it shows waits in the program's line.
    m_lineHold.Take();
    // The check for an empty list prevents a second set of catchers, which would make each key
    // ambiguous.
    if (IsRunning() && m_catchers.isEmpty())
        CatchBlockedKeys();
}

void KTOperationProgressDlg::hideEvent(QHideEvent* event)
{
    KTDialog::hideEvent(event);
    // Taken off the screen by the window system, the dialog still runs.
    if (event->spontaneous())
        return;
    // The list is emptied before its shortcuts are deleted, so it holds no dangling pointers and
    // the next show can build a new set.
    qDeleteAll(std::exchange(m_catchers, {}));
    m_lineHold.Reset();
}
