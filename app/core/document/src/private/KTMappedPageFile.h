#pragma once

// A page-file buffer for the reduced pixels of one layer image or mask: a
// file in the user's private page folder of the temporary folder, created
// exclusively under a name no other buffer can have, mapped for reading and
// writing, and removed when the last holder lets go of it.

#include "KTPageFileBuffer.h"

#include <QString>

#include <memory>

class KTMappedPageFile : public KTPageFileBuffer
{
public:
    ~KTMappedPageFile() override;

    // A buffer for width x height pixels (4 bytes each); null when the size
    // is empty or the file cannot be made, sized or mapped (a partly made
    // file is removed).
    static std::shared_ptr<KTPageFileBuffer> Create(int width, int height);

    // The folder the buffers live in (taken from the temporary folder on the
    // first use in the process).
    static QString Folder();

private:
    KTMappedPageFile() = default;
    int m_file = -1;
};
