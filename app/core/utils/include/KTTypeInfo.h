#pragma once

// A run-time type identity that can serve as an ordered key (the document
// factory keys its creators by it). The default value stands for "no type".

#include <typeinfo>

class KTTypeInfo
{
public:
    KTTypeInfo();
    KTTypeInfo(const std::type_info& info);
    KTTypeInfo(const KTTypeInfo& other) = default;
    KTTypeInfo& operator=(const KTTypeInfo& other) = default;

    const std::type_info& Get() const;
    // The implementation's collation order of the two types.
    bool Before(const KTTypeInfo& other) const;
    const char* Name() const;

private:
    const std::type_info* m_info;
};

// Ordered containers (std::map, QMap) key by Before().
inline bool operator<(const KTTypeInfo& a, const KTTypeInfo& b) { return a.Before(b); }
inline bool operator==(const KTTypeInfo& a, const KTTypeInfo& b) { return a.Get() == b.Get(); }
inline bool operator!=(const KTTypeInfo& a, const KTTypeInfo& b) { return !(a == b); }
