/*
 * Creates, copies and releases documents through tables of functions, so that callers can work
 * with KTDocumentInterface alone. Creation is looked up by native format, copying and release by
 * the object's run-time type, and the constructor registers KTDocumentRGBA32i for all three.
 * Documents made here stay listed in m_createdDocuments until Release. InitInstance has to run
 * before Instance is of use, and ReleaseInstance ends the shared instance.
 */
#include "KTDocumentFactory.h"

#include "KTDocumentRGBA32i.h"

#include <VLDiagnostics.h>

#include <QMutexLocker>

KTDocumentFactory* KTDocumentFactory::s_instance = nullptr;

void KTDocumentFactory::InitInstance()
{
    if (!s_instance)
        s_instance = new KTDocumentFactory;
}

// Null before InitInstance and again after ReleaseInstance; nothing is created on demand here.
KTDocumentFactory* KTDocumentFactory::Instance()
{
    return s_instance;
}

void KTDocumentFactory::ReleaseInstance()
{
    delete s_instance;
    // Cleared so that a later InitInstance builds a new factory instead of keeping the deleted
    // pointer.
    s_instance = nullptr;
}

KTDocumentFactory::KTDocumentFactory()
{
    RegCreate(KTDocumentInterface::RGBA32i, &KTDocumentRGBA32i::CreateInstance);
    RegCopy(KTTypeInfo(typeid(KTDocumentRGBA32i)), &KTDocumentRGBA32i::CreateCopy);
    RegRelease(KTTypeInfo(typeid(KTDocumentRGBA32i)), &KTDocumentRGBA32i::ReleaseDocument);
}

KTDocumentFactory::~KTDocumentFactory()
{
    VL_LOG(QStringLiteral("Destroyed"));
}

// Readers make and release documents on pool threads (several files at
// once): the tables and the list of made documents are read and changed
// under the factory's lock, and the functions run outside it.
KTDocumentInterface* KTDocumentFactory::Create(KTDocumentInterface::NativeFormat format)
{
    CreateFunction create = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_create.find(format);
        if (found == m_create.end())
            return nullptr;
        create = found->second;
    }
    KTDocumentInterface* document = create();
    if (document) {
        QMutexLocker locker(&m_mutex);
        m_createdDocuments.append(document);
    }
    return document;
}

KTDocumentInterface* KTDocumentFactory::Copy(const KTDocumentInterface* source)
{
    if (!source)
        return nullptr;
    CopyFunction copy = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        // typeid of the dereferenced pointer yields the concrete class, so a KTDocumentRGBA32i
        // passed as a KTDocumentInterface still finds its own entry.
        const auto found = m_copy.find(KTTypeInfo(typeid(*source)));
        if (found == m_copy.end())
            return nullptr;
        copy = found->second;
    }
    KTDocumentInterface* document = copy(source);
    if (document) {
        QMutexLocker locker(&m_mutex);
        m_createdDocuments.append(document);
    }
    return document;
}

bool KTDocumentFactory::Release(KTDocumentInterface* document)
{
    ReleaseFunction release = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        // Taken off the list before the release function runs, so that CreatedDocuments does not
        // return a pointer that is being destroyed. It is off the list even when no function is
        // found and the result is false.
        m_createdDocuments.removeAll(document);
        if (!document)
            return false;
        const auto found = m_release.find(KTTypeInfo(typeid(*document)));
        if (found == m_release.end())
            return false;
        release = found->second;
    }
    return release(document);
}

QList<KTDocumentInterface*> KTDocumentFactory::CreatedDocuments() const
{
    QMutexLocker locker(&m_mutex);
    return m_createdDocuments;
}

QList<KTDocumentInterface::NativeFormat> KTDocumentFactory::GetSupportedFormats()
{
    QMutexLocker locker(&m_mutex);
    return m_supportedFormats;
}

bool KTDocumentFactory::RegCreate(KTDocumentInterface::NativeFormat format, CreateFunction function)
{
    QMutexLocker locker(&m_mutex);
    // A registered format is refused until UnregCreate removes it. The table and the list of
    // formats change under one lock, so that they name the same formats.
    if (m_supportedFormats.contains(format))
        return false;
    m_create[format] = function;
    m_supportedFormats.append(format);
    return true;
}

bool KTDocumentFactory::RegCopy(const KTTypeInfo& type, CopyFunction function)
{
    QMutexLocker locker(&m_mutex);
    // emplace keeps an existing entry, so a second registration for the type returns false and
    // changes nothing.
    return m_copy.emplace(type, function).second;
}

bool KTDocumentFactory::RegRelease(const KTTypeInfo& type, ReleaseFunction function)
{
    QMutexLocker locker(&m_mutex);
    return m_release.emplace(type, function).second;
}

bool KTDocumentFactory::UnregCreate(KTDocumentInterface::NativeFormat format)
{
    QMutexLocker locker(&m_mutex);
    if (m_create.erase(format) == 0)
        return false;
    m_supportedFormats.removeOne(format);
    return true;
}

bool KTDocumentFactory::UnregCopy(const KTTypeInfo& type)
{
    QMutexLocker locker(&m_mutex);
    return m_copy.erase(type) > 0;
}

bool KTDocumentFactory::UnregRelease(const KTTypeInfo& type)
{
    QMutexLocker locker(&m_mutex);
    return m_release.erase(type) > 0;
}
