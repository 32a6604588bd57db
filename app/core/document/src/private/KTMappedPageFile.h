#pragma once

// A page-file buffer for the reduced pixels of one layer image or mask: one
// of the tile store's page files (exclusive, private, locked while it lives)
// in the user's page folder of the temporary folder, removed when the last
// holder lets go of it.

#include "KTPageFileBuffer.h"

#include <QString>

#include <memory>

class VLPageFile;

class KTMappedPageFile : public KTPageFileBuffer
{
public:
    ~KTMappedPageFile() override;

    // A buffer for width x height pixels (4 bytes each); null when the size
    // is empty or the page file cannot be made, reserved or mapped (the
    // reason is logged; nothing of a partly made file stays).
    static std::shared_ptr<KTPageFileBuffer> Create(int width, int height);

    // The folder the buffers live in: the page folder of the temporary path
    // in force (taken on the first use under that path); empty when it
    // cannot be used.
    static QString Folder();

private:
    KTMappedPageFile() = default;
    std::unique_ptr<VLPageFile> m_file;
};
