#include "KTBatchExceptionPolicies.h"

#include "KTBatchExceptionPolicies_p.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpacerItem>

namespace {

using Private = KTBatchExceptionPolicies::Private;
using M = KTBatchManager;

// The groups in the form's rows, with their buttons' names and values.
struct GroupForm
{
    Private::Kind kind;
    const char* box;
    const char* layout;
    const char* title;
    const char* ask;
    const char* stop;
    const char* skip;
    const char* overwrite;  // null: the group has no Overwrite
    int askValue;
    int stopValue;
    int skipValue;
    int overwriteValue;
};

const GroupForm kForm[] = {
    {Private::Input, "groupBox", "horizontalLayout", "Action on input errors", "m_pInputAsk", "m_pInputStop",
     "m_pInputSkip", nullptr, M::InputAsk, M::InputStop, M::InputSkip, -1},
    {Private::Processing, "groupBox_3", "horizontalLayout_3", "Action on errors while processing",
     "m_pProcessingAsk", "m_pProcessingStop", "m_pProcessingSkip", nullptr, M::ProcessingAsk, M::ProcessingStop,
     M::ProcessingSkip, -1},
    {Private::Output, "groupBox_2", "horizontalLayout_2", "Action on output errors", "m_pOutputAsk",
     "m_pOutputStop", "m_pOutputSkip", nullptr, M::OutputAsk, M::OutputStop, M::OutputSkip, -1},
    {Private::WriteToFormat, "groupBox_5", "horizontalLayout_5", "Action on ' Save to original format' errors",
     "m_pWriteToFormatAsk", "m_pWriteToFormatStop", "m_pWriteToFormatSkipAll", nullptr, M::WriteToFormatAsk,
     M::WriteToFormatStop, M::WriteToFormatSkip, -1},
    {Private::Naming, "groupBox_4", "horizontalLayout_4", "Action on file naming conflicts", "m_pNameAsk",
     "m_pNameStop", "m_pNameSkip", "m_pNameOverwrite", M::NamingAsk, M::NamingStop, M::NamingSkip,
     M::NamingOverwrite},
};

} // namespace

KTBatchExceptionPolicies::Private::Private(KTBatchExceptionPolicies* owner)
    : q(owner)
    , form(owner, "BatchExceptionPolicies", "Form")
{
}

void KTBatchExceptionPolicies::Private::BuildForm()
{
    q->resize(285, 441);
    gridLayout_2 = new QGridLayout(q);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setVerticalSpacing(12);

    QFont normal;
    normal.setBold(false);
    normal.setWeight(50);
    int row = 0;
    for (const GroupForm& spec : kForm) {
        auto* buttons = new QHBoxLayout;
        buttons->setObjectName(QLatin1String(spec.layout));
        buttons->setSpacing(12);
        Group& group = groups[spec.kind];
        group.box = form.Group(q, spec.box, spec.title, buttons, 12, 12);
        group.box->setFont(normal);
        // Sharing the box makes the group's buttons exclusive.
        group.ask = form.Make<QRadioButton>(group.box, spec.ask, "Ask");
        group.stop = form.Make<QRadioButton>(group.box, spec.stop, "Stop");
        group.skip = form.Make<QRadioButton>(group.box, spec.skip, "Skip");
        group.askValue = spec.askValue;
        group.stopValue = spec.stopValue;
        group.skipValue = spec.skipValue;
        group.ask->setChecked(true);
        for (QRadioButton* button : {group.ask, group.stop, group.skip})
            buttons->addWidget(button);
        if (spec.overwrite) {
            // The naming row has no spacer: its last button takes the rest.
            group.overwrite = form.Make<QRadioButton>(group.box, spec.overwrite, "Overwrite");
            group.overwrite->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            group.overwriteValue = spec.overwriteValue;
            buttons->addWidget(group.overwrite);
        } else {
            buttons->addItem(new QSpacerItem(68, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        }
        gridLayout->addWidget(group.box, row++, 0);
    }
    gridLayout->addItem(new QSpacerItem(20, 99, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
    gridLayout_2->addLayout(gridLayout, 0, 0);
}

int KTBatchExceptionPolicies::Private::Chosen(Kind kind) const
{
    const Group& group = groups[kind];
    const std::pair<QRadioButton*, int> order[] = {
        {group.ask, group.askValue},
        {group.skip, group.skipValue},
        {group.stop, group.stopValue},
        {group.overwrite, group.overwriteValue},
    };
    for (const auto& choice : order) {
        if (choice.first && choice.first->isChecked())
            return choice.second;
    }
    return group.askValue;
}

void KTBatchExceptionPolicies::Private::Show(Kind kind, int value, bool orAsk)
{
    const Group& group = groups[kind];
    QRadioButton* button = value == group.askValue                           ? group.ask
                           : value == group.stopValue                        ? group.stop
                           : value == group.skipValue                        ? group.skip
                           : group.overwrite && value == group.overwriteValue ? group.overwrite
                           : orAsk                                           ? group.ask
                                                                             : nullptr;
    if (button)
        button->setChecked(true);
}

void KTBatchExceptionPolicies::Private::ShowStored(const KTBatchManager& manager)
{
    Show(Input, manager.GetInputPolicy(), true);
    Show(Output, manager.GetOutputPolicy(), true);
    Show(Processing, manager.GetProcessingPolicy(), true);
    Show(Naming, manager.GetNamingPolicy(), true);
    Show(WriteToFormat, manager.GetWriteToFormatPolicy(), true);
}

KTBatchExceptionPolicies::KTBatchExceptionPolicies(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new Private(this))
{
    d->BuildForm();
    KTBatchManager* manager = KTBatchManager::Instance();
    if (!manager)
        return;
    d->ShowStored(*manager);
    connect(manager, &KTBatchManager::InputPolicyChanged, this, &KTBatchExceptionPolicies::OnInputPolicyChanged);
    connect(manager, &KTBatchManager::OutputPolicyChanged, this, &KTBatchExceptionPolicies::OnOutputPolicyChanged);
    connect(manager, &KTBatchManager::ProcessingPolicyChanged, this,
            &KTBatchExceptionPolicies::OnProcessingPolicyChanged);
    connect(manager, &KTBatchManager::NamingPolicyChanged, this, &KTBatchExceptionPolicies::OnNamingPolicyChanged);
    connect(manager, &KTBatchManager::WriteToFormatChanged, this,
            &KTBatchExceptionPolicies::OnWriteToFormatPolicyChanged);
}

KTBatchExceptionPolicies::~KTBatchExceptionPolicies()
{
    delete d;
}

void KTBatchExceptionPolicies::Accept()
{
    KTBatchManager* manager = KTBatchManager::Instance();
    if (!manager)
        return;
    // Each setter's change signal comes back to this page and checks the
    // button it was read from, so the groups read later are unchanged.
    manager->SetInputPolicy(KTBatchManager::InputPolicy(d->Chosen(Private::Input)));
    manager->SetOutputPolicy(KTBatchManager::OutputPolicy(d->Chosen(Private::Output)));
    manager->SetProcessingPolicy(KTBatchManager::ProcessingPolicy(d->Chosen(Private::Processing)));
    manager->SetNamingPolicy(KTBatchManager::NamingPolicy(d->Chosen(Private::Naming)));
    manager->SetWriteToFormatPolicy(KTBatchManager::WriteToFormatPolicy(d->Chosen(Private::WriteToFormat)));
}

void KTBatchExceptionPolicies::Reject()
{
    if (const KTBatchManager* manager = KTBatchManager::Instance())
        d->ShowStored(*manager);
}

void KTBatchExceptionPolicies::OnInputPolicyChanged(KTBatchManager::InputPolicy policy)
{
    d->Show(Private::Input, policy, false);
}

void KTBatchExceptionPolicies::OnOutputPolicyChanged(KTBatchManager::OutputPolicy policy)
{
    d->Show(Private::Output, policy, false);
}

void KTBatchExceptionPolicies::OnProcessingPolicyChanged(KTBatchManager::ProcessingPolicy policy)
{
    d->Show(Private::Processing, policy, false);
}

void KTBatchExceptionPolicies::OnNamingPolicyChanged(KTBatchManager::NamingPolicy policy)
{
    d->Show(Private::Naming, policy, false);
}

void KTBatchExceptionPolicies::OnWriteToFormatPolicyChanged(KTBatchManager::WriteToFormatPolicy policy)
{
    d->Show(Private::WriteToFormat, policy, false);
}
