#pragma once

// A document manager whose ten operations do nothing: it adds, names, shows
// and files no document. Made, it is the program's document manager (the
// base class installs it, over the area given, if any), for tests and
// galleries that need one without a main window.

#include <KTDocumentManager.h>

class VLNullDocumentManager : public KTDocumentManager
{
public:
    explicit VLNullDocumentManager(MdiArea* area = nullptr) : KTDocumentManager(area, nullptr) {}
    ~VLNullDocumentManager() override = default;

    bool AddBatchDocument(KTBatchDocument*, const QString&) override { return false; }
    bool AddDocument(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool SetBatchFilePath(KTBatchDocument*, const QString&) override { return false; }
    bool SetDocumentFilePath(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool GetBatchFilePath(KTBatchDocument*, QString&) override { return false; }
    bool GetDocumentFilePath(KTDocumentInterface*, QString&, QByteArray&) override { return false; }
    KTDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KTBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString GetNewDocumentName() override { return QString(); }
    void ShowDocument(KTDocumentInterface*) override {}
};
