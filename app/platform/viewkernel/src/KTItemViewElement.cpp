/*
 * Holds what the elements of a row have in common: the model role they read and the size policy
 * the delegate's layout goes by.
 */
#include "KTItemViewElement.h"

KTItemViewElement::KTItemViewElement(int dataRole, int sizePolicy)
    : m_role(dataRole)
    , m_policy(sizePolicy)
{
}

KTItemViewElement::~KTItemViewElement() = default;

void KTItemViewElement::SetDataRole(int role)
{
    m_role = role;
}

int KTItemViewElement::GetDataRole() const
{
    return m_role;
}

void KTItemViewElement::SetSizePolicy(int policy)
{
    m_policy = policy;
}

int KTItemViewElement::GetSizePolicy() const
{
    return m_policy;
}
