/*
 * Wraps a pointer to std::type_info so that types can be stored and ordered as values; a default
 * object refers to a local placeholder type, so the pointer is not null.
 */
#include "KTTypeInfo.h"

KTTypeInfo::KTTypeInfo()
{
    class Nil
    {
    };
    m_info = &typeid(Nil);
}

KTTypeInfo::KTTypeInfo(const std::type_info& info)
    : m_info(&info)
{
}

const std::type_info& KTTypeInfo::Get() const
{
    return *m_info;
}

bool KTTypeInfo::Before(const KTTypeInfo& other) const
{
    return m_info->before(*other.m_info) != 0;
}

const char* KTTypeInfo::Name() const
{
    return m_info->name();
}
