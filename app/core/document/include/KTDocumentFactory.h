#pragma once

// The process-wide maker of documents. It creates documents by native
// format, copies and releases them by their concrete type, and keeps the
// list of the documents it made and that were not released yet. The shell
// creates it at start-up and releases it at shutdown; documents still listed
// then are not released by it.

#include "KTDocumentInterface.h"

#include <KTTypeInfo.h>

#include <QList>
#include <QMutex>

#include <map>

class KTDocumentFactory
{
public:
    using CreateFunction = KTDocumentInterface* (*)();
    using CopyFunction = KTDocumentInterface* (*)(const KTDocumentInterface*);
    using ReleaseFunction = bool (*)(KTDocumentInterface*);

    static void InitInstance();
    static KTDocumentFactory* Instance();
    static void ReleaseInstance();

    // Null for a format nobody registered or a creator that failed.
    KTDocumentInterface* Create(KTDocumentInterface::NativeFormat format);
    KTDocumentInterface* Copy(const KTDocumentInterface* source);
    // Takes the document out of the list (every occurrence, also when it
    // cannot be released) and releases it through its type's function.
    bool Release(KTDocumentInterface* document);
    QList<KTDocumentInterface*> CreatedDocuments() const;
    QList<KTDocumentInterface::NativeFormat> GetSupportedFormats();

private:
    KTDocumentFactory();
    ~KTDocumentFactory();
    KTDocumentFactory(const KTDocumentFactory&) = delete;
    KTDocumentFactory& operator=(const KTDocumentFactory&) = delete;

    bool RegCreate(KTDocumentInterface::NativeFormat format, CreateFunction function);
    bool RegCopy(const KTTypeInfo& type, CopyFunction function);
    bool RegRelease(const KTTypeInfo& type, ReleaseFunction function);
    bool UnregCreate(KTDocumentInterface::NativeFormat format);
    bool UnregCopy(const KTTypeInfo& type);
    bool UnregRelease(const KTTypeInfo& type);

    std::map<KTDocumentInterface::NativeFormat, CreateFunction> m_create;
    std::map<KTTypeInfo, CopyFunction> m_copy;
    std::map<KTTypeInfo, ReleaseFunction> m_release;
    QList<KTDocumentInterface::NativeFormat> m_supportedFormats;
    QList<KTDocumentInterface*> m_createdDocuments;
    mutable QMutex m_mutex;

    static KTDocumentFactory* s_instance;
};
