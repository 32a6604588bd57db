#include "KTBatchConflictQuestionDialog.h"

#include "KTBatchConflictQuestionDialog_p.h"

#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLSpecialStyle.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalMapper>
#include <QSpacerItem>

namespace {
const char kConflictContext[] = "BatchConflictQuestionWidget";
} // namespace

KTBatchConflictQuestionDialogPrivate::KTBatchConflictQuestionDialogPrivate(KTBatchConflictQuestionDialog* owner)
    : q(owner)
{
}

void KTBatchConflictQuestionDialogPrivate::BuildForm()
{
    QWidget* form = q->Content();
    if (form->objectName().isEmpty())
        form->setObjectName(QLatin1String(kConflictContext));
    form->resize(501, 106);
    form->setWindowTitle(QCoreApplication::translate(kConflictContext, "Form"));

    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pPicture = new QLabel(form);
    m_pPicture->setObjectName(QStringLiteral("m_pPicture"));
    m_pPicture->setMinimumSize(32, 32);
    m_pPicture->setMaximumSize(32, 32);
    gridLayout->addWidget(m_pPicture, 0, 0);
    m_pText = new QLabel(form);
    m_pText->setObjectName(QStringLiteral("m_pText"));
    gridLayout->addWidget(m_pText, 0, 1);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pApplyToAll = new QCheckBox(QCoreApplication::translate(kConflictContext, "Do that for next conflicts"), form);
    m_pApplyToAll->setObjectName(QStringLiteral("m_pApplyToAll"));
    horizontalLayout->addWidget(m_pApplyToAll);
    gridLayout->addLayout(horizontalLayout, 1, 0, 1, 2);

    m_pButtonsLayout = new QGridLayout;
    m_pButtonsLayout->setObjectName(QStringLiteral("m_pButtonsLayout"));
    m_pButtonsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    gridLayout->addLayout(m_pButtonsLayout, 2, 0, 1, 2);
}

KTBatchConflictQuestionDialog::KTBatchConflictQuestionDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags)
    , d(new KTBatchConflictQuestionDialogPrivate(this))
{
    d->mapper = new QSignalMapper(this);
    connect(d->mapper, &QSignalMapper::mappedInt, this, &KTDialog::Done);
    d->BuildForm();
    const QPixmap warning(QStringLiteral("theme:warningicon.png"));
    if (!warning.isNull())
        d->m_pPicture->setPixmap(warning.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("KTBatchConflictQuestionDialog"),
                                     QStringLiteral("BATCHCONFLICTQUESTIONDIALOGSTYLE"), VLApplication::GetTheme());
}

KTBatchConflictQuestionDialog::~KTBatchConflictQuestionDialog()
{
    delete d;
}

void KTBatchConflictQuestionDialog::SetText(const QString& text)
{
    d->m_pText->setText(text);
}

void KTBatchConflictQuestionDialog::AddButton(const QString& text, int code)
{
    if (code < 0) {
        VL_LOG(QStringLiteral("Answer code %1 refused: codes begin at 0").arg(code));
        return;
    }
    auto* button = new QPushButton(this);
    button->setMinimumSize(124, 32);
    button->setText(text);
    d->mapper->setMapping(button, code);
    const int column = code + 1;
    if (QLayoutItem* taken = d->m_pButtonsLayout->itemAtPosition(0, column)) {
        // Deleting the widget takes it out of the layout and the mapper.
        delete taken->widget();
    }
    d->m_pButtonsLayout->addWidget(button, 0, column);
    connect(button, &QPushButton::clicked, d->mapper, qOverload<>(&QSignalMapper::map));
}

bool KTBatchConflictQuestionDialog::IsApplyToAll() const
{
    return d->m_pApplyToAll->isChecked();
}
