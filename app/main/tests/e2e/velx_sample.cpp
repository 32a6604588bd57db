// The end-to-end test's helper: "write FILE" writes a layered document of
// three layers, one with a mask, in the program's own format; "compare A B"
// reads two files (any format the codecs plug-in reads) and exits 0 when
// their canvases, layer names and pixels and masks are equal; "layers FILE"
// prints one line per layer, front first: kind, enclosing group and name.
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstring>

namespace {

// Builds the same document on every call, so a written file can be compared with another. The
// caller hands the result back to the factory with Release.
KTDocumentInterface* Sample()
{
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    const int w = 320;
    const int h = 200;
    document->SetDocumentSize(QSize(w, h));
    for (int layer = 0; layer < 3; ++layer) {
        VLImageRGBA32 image(w, h, true);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The colours run from 0 to 254 across (319*255/320) and to 253 down
                // (199*255/200), while blue is 0, 100 or 200 and tells the layers apart.
                const quint32 r = quint32((x * 255) / w);
                const quint32 g = quint32((y * 255) / h);
                const quint32 b = quint32(layer * 100);
                // The first layer is opaque. The others are chequered in squares of 40 pixels, and
                // adding the layer number swaps the squares: at (0, 0) layer 1 gives 1 and is
                // opaque, layer 2 gives 2 and is clear.
                const quint32 a = layer == 0 ? 255u : ((x / 40 + y / 40 + layer) % 2 ? 255u : 0u);
                image.SetPixel(x, y, KTRGBA32i((a << 24) | (r << 16) | (g << 8) | b));
            }
        }
        // Index 1 is the top of the stack: each new layer goes over the last.
        document->InsertLayerWithImage(QStringLiteral("Layer %1").arg(layer + 1), image, QPoint(), 0, 1.0, 1);
    }
    VLImageRGBA32 mask(w, h, true);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const quint32 v = quint32((x * 255) / w);
            mask.SetPixel(x, y, KTRGBA32i(0xFF000000u | (v << 16) | (v << 8) | v));
        }
    }
    // The middle layer fades in from the left.
    document->CreateLayerMask(2, mask, false);
    return document;
}

// Gives null when the reader reports a status other than 0; otherwise the caller has to release
// the document.
KTDocumentInterface* Read(const char* file)
{
    VLInternalIOReader reader;
    KTDocumentInterface* document = reader.ReadDocument(QString::fromLocal8Bit(file), false, nullptr);
    if (reader.GetStatus() != 0)
        return nullptr;
    return document;
}

// Both documents must be non-null. The layer count includes index 0, which the loop leaves out of
// the comparison.
bool Equal(KTDocumentInterface* a, KTDocumentInterface* b)
{
    if (a->GetDocumentSize() != b->GetDocumentSize() || a->GetLayerCount() != b->GetLayerCount())
        return false;
    const QRect all(QPoint(0, 0), a->GetDocumentSize());
    for (uint i = 1; i < a->GetLayerCount(); ++i) {
        if (a->GetLayerName(i) != b->GetLayerName(i))
            return false;
        if (a->GetLayerQImage(i, all) != b->GetLayerQImage(i, all))
            return false;
        const VLImageRGBA32* ma = a->GetLayerMaskForRead(i);
        const VLImageRGBA32* mb = b->GetLayerMaskForRead(i);
        // A mask on one side only is a difference, so past this check either both masks exist or
        // neither does.
        if (bool(ma) != bool(mb) || a->GetMaskRect(i) != b->GetMaskRect(i))
            return false;
        // The thumbnail is asked for at the document's full size, so the masks are not compared in
        // a reduced form.
        if (ma && a->GetMaskThumbnail(i, a->GetDocumentSize()) != b->GetMaskThumbnail(i, b->GetDocumentSize()))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit codes: 100 for too few arguments, 2 for a failed write, 3 for a comparison that finds a
    // difference. 1 remains for an unknown command, a file that could not be read to be listed, or
    // "compare" with one file.
    if (argc < 3)
        return 100;
    // QApplication reads the platform when it is constructed, so this comes first. A platform set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KTDocumentFactory::InitInstance();
    int result = 1;
    if (std::strcmp(argv[1], "write") == 0) {
        KTDocumentInterface* document = Sample();
        VLInternalIOWriter writer;
        writer.WriteDocument(document, QString::fromLocal8Bit(argv[2]), false, nullptr);
        result = writer.GetStatus() == 0 ? 0 : 2;
        KTDocumentFactory::Instance()->Release(document);
    } else if (std::strcmp(argv[1], "info") == 0) {
        KTDocumentInterface* document = Read(argv[2]);
        if (document) {
            // Unlike "layers" and "texts", this listing starts at index 0.
            for (uint i = 0; i < document->GetLayerCount(); ++i)
                std::printf("%u %s %s\n", i, qUtf8Printable(document->GetLayerName(i)),
                            document->GetLayerMaskForRead(i) ? "mask" : "");
            result = 0;
            KTDocumentFactory::Instance()->Release(document);
        }
    } else if (std::strcmp(argv[1], "layers") == 0) {
        KTDocumentInterface* document = Read(argv[2]);
        if (document) {
            for (uint i = 1; i < document->GetLayerCount(); ++i)
                std::printf("%d %u %s\n", document->GetLayerType(i), document->GetLayerGroup(i),
                            qUtf8Printable(document->GetLayerName(i)));
            result = 0;
            KTDocumentFactory::Instance()->Release(document);
        }
    } else if (std::strcmp(argv[1], "texts") == 0) {
        // Each text layer's index and its text on one line ("\n" kept as such).
        KTDocumentInterface* document = Read(argv[2]);
        if (document) {
            for (uint i = 1; i < document->GetLayerCount(); ++i) {
                // Other layers are skipped but keep their numbers, so the printed indexes can have
                // gaps.
                if (document->GetLayerType(i) == KTDocumentInterface::TextLayer)
                    std::printf("%u %s\n", i, qUtf8Printable(document->GetLayerText(i).replace(QStringLiteral("\n"), QStringLiteral("\\n"))));
            }
            result = 0;
            KTDocumentFactory::Instance()->Release(document);
        }
    } else if (std::strcmp(argv[1], "compare") == 0 && argc > 3) {
        KTDocumentInterface* a = Read(argv[2]);
        KTDocumentInterface* b = Read(argv[3]);
        // A file that cannot be read counts as different. The null checks come first because Equal
        // uses both documents at once.
        result = a && b && Equal(a, b) ? 0 : 3;
        std::printf("%s\n", result == 0 ? "equal" : "different");
        // Either document may be null here, and one that was read is released even if the other
        // failed.
        for (KTDocumentInterface* document : {a, b}) {
            if (document)
                KTDocumentFactory::Instance()->Release(document);
        }
    }
    // The documents are released through the factory, so it goes last.
    KTDocumentFactory::ReleaseInstance();
    return result;
}
