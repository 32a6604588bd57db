// Feeds arbitrary files to the PSD reader: the parser and the document
// builder through a full read into a document, the preview and the size.
// The seeds in corpus/psd_file_fuzz are small layered files of the image
// library's convert tool (8 and 16 bits, RLE and ZIP) and another editor's.

#include "FuzzReaderHarness.h"
#include "VLImagePSDReader.h"

namespace {

QTemporaryDir* g_folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_folder = FuzzHarness::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHarness::ReadFile<VLImagePSDReader>(g_folder->filePath(QStringLiteral("input.psd")), data, size);
    return 0;
}
