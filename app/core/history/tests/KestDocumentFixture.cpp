#include "KestDocumentFixture.h"

void KestDocumentFixture::SetUp()
{
    KTDocumentFactory::InitInstance();
    document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    ASSERT_NE(document, nullptr);
    document->StopBlending();
    stack.reset(new KestUndoStack);
    stack->SetInitialMeta(QStringLiteral("New"), QStringLiteral("default"));
}

void KestDocumentFixture::TearDown()
{
    stack.reset();
    for (KTDocumentInterface* created : KTDocumentFactory::Instance()->CreatedDocuments())
        KTDocumentFactory::Instance()->Release(created);
    KTDocumentFactory::ReleaseInstance();
}
