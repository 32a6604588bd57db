#include "VLFileBookmarkStore.h"

namespace {
VLFileBookmarkStore g_builtIn;
VLFileBookmarkStore* g_store = &g_builtIn;
} // namespace

VLFileBookmarkStore::~VLFileBookmarkStore() = default;

void VLFileBookmarkStore::Acquire(const QString&) {}
void VLFileBookmarkStore::Release(const QString&) {}
void VLFileBookmarkStore::Add(const QString&) {}

VLFileBookmarkStore* VLFileBookmarkStore::Instance()
{
    return g_store;
}

void VLFileBookmarkStore::Install(VLFileBookmarkStore* store)
{
    g_store = store ? store : &g_builtIn;
}
