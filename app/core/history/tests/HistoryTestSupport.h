#pragma once

// Data and commands for the history tests: a data class whose payload is a
// few values and an image, counting its life and its calls, a command that
// records its executions and can be told to throw, and a command that paints
// layer images of a real document.

#include "IReader.h"
#include "IWriter.h"
#include "KestCommand.h"
#include "KestCommandData.h"
#include "KestCommandDataSerializer.h"
#include "KestUndoStack.h"
#include "VLLogCapture.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <VLImage.h>

#include <QSemaphore>
#include <QStringList>
#include <QtMessageHandler>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

// Holds the worker at one point until the test lets it go.
struct Gate
{
    QSemaphore reached;
    QSemaphore go;
    void Pass()
    {
        reached.release();
        go.acquire();
    }
};

// A payload of a name, a number and an image. Counts live objects and calls
// (the worker calls Serialize and ReleaseSerializeData).
class TestData : public KestCommandData
{
public:
    static constexpr unsigned int kType = 900;

    struct Payload
    {
        QString name;
        int number = 0;
        VLImageRGBA32 image;
    };

    TestData() { ++s_alive; }
    TestData(const QString& name, int number, const VLImageRGBA32& image = VLImageRGBA32()) : TestData()
    {
        Set(name, number, image);
    }
    ~TestData() override { --s_alive; }

    void Set(const QString& name, int number, const VLImageRGBA32& image)
    {
        if (!m_payload)
            m_payload.reset(new Payload);
        m_payload->name = name;
        m_payload->number = number;
        m_payload->image = image;
    }
    bool Get(QString* name, int* number, VLImageRGBA32* image) const
    {
        if (!m_payload)
            return false;
        if (name)
            *name = m_payload->name;
        if (number)
            *number = m_payload->number;
        if (image)
            *image = m_payload->image;
        return true;
    }
    bool HasPayload() const { return m_payload != nullptr; }

    bool Serialize(IWriter* writer) override
    {
        ++serializeCalls;
        if (!m_payload || !writer || failSerialize)
            return false;
        return writer->Write(m_payload->name) && writer->Write(m_payload->number) && writer->Write(m_payload->image);
    }
    bool Deserialize(IReader* reader) override
    {
        ++deserializeCalls;
        if (!reader)
            return false;
        m_payload.reset(new Payload);
        return reader->Read(m_payload->name) && reader->Read(m_payload->number) && reader->Read(m_payload->image);
    }
    void ReleaseSerializeData() override
    {
        ++releaseCalls;
        m_payload.reset();
    }
    unsigned int GetDataType() const override { return kType; }

    std::atomic<int> serializeCalls{0};
    std::atomic<int> releaseCalls{0};
    int deserializeCalls = 0;
    std::atomic<bool> failSerialize{false};

    static int Alive() { return s_alive; }

private:
    std::unique_ptr<Payload> m_payload;
    static std::atomic<int> s_alive;
};

// Records "redo:<number>" and "undo:<number>" of the data it is run on (or
// "redo:null"), and throws on demand before or after recording.
class RecordingCommand : public KestCommand
{
public:
    explicit RecordingCommand(QStringList* log, const QString& text = QString(), int number = 0)
        : m_log(log)
    {
        setText(text);
        SetCommandData(new TestData(text, number));
    }

    void RedoExecute(KestCommandData* data) override { Record("redo", data, throwOnRedo); }
    void UndoExecute(KestCommandData* data) override { Record("undo", data, throwOnUndo); }
    void EndTransaction(KestCommandData* data) override
    {
        m_log->append(QStringLiteral("end:%1").arg(data ? QStringLiteral("data") : QStringLiteral("null")));
    }
    void BeginTransaction() override { m_log->append(QStringLiteral("begin:%1").arg(text())); }

    // 0: never; 1: a standard exception; 2: something else.
    int throwOnRedo = 0;
    int throwOnUndo = 0;

private:
    void Record(const char* what, KestCommandData* data, int& throwing)
    {
        QString entry = QString::fromLatin1(what) + QLatin1Char(':');
        int number = 0;
        auto* test = dynamic_cast<TestData*>(data);
        entry += test && test->Get(nullptr, &number, nullptr) ? QString::number(number) : QStringLiteral("null");
        m_log->append(entry);
        if (throwing == 1)
            throw std::runtime_error("command failed");
        if (throwing == 2)
            throw 42;
    }

    QStringList* m_log;
};

// Sets the image of a layer of a real document: the data's image is the new
// content, its number the layer; the old content is recorded at the first
// redo, when the command still holds the payload in memory.
class PaintCommand : public KestCommand
{
public:
    // alreadyDone: the caller has made the change; the first redo only
    // records it.
    PaintCommand(KTDocumentInterface* document, uint layer, const VLImageRGBA32& after, const VLImageRGBA32& before,
                 bool alreadyDone = false)
        : m_document(document)
        , m_firstRedo(!alreadyDone)
    {
        setText(QStringLiteral("Paint"));
        auto* data = new PaintData;
        data->Set(layer, before, after);
        SetCommandData(data);
    }

    class PaintData : public KestCommandData
    {
    public:
        void Set(uint layer, const VLImageRGBA32& before, const VLImageRGBA32& after)
        {
            m_payload.reset(new Payload{layer, before, after});
        }
        bool Get(uint* layer, VLImageRGBA32* before, VLImageRGBA32* after) const
        {
            if (!m_payload)
                return false;
            *layer = m_payload->layer;
            *before = m_payload->before;
            *after = m_payload->after;
            return true;
        }
        bool Serialize(IWriter* writer) override
        {
            if (!m_payload || !writer)
                return false;
            return writer->Write(m_payload->layer) && writer->Write(m_payload->before) &&
                   writer->Write(m_payload->after);
        }
        bool Deserialize(IReader* reader) override
        {
            if (!reader)
                return false;
            m_payload.reset(new Payload);
            return reader->Read(m_payload->layer) && reader->Read(m_payload->before) &&
                   reader->Read(m_payload->after);
        }
        void ReleaseSerializeData() override { m_payload.reset(); }
        unsigned int GetDataType() const override { return 901; }

    private:
        struct Payload
        {
            uint layer = 0;
            VLImageRGBA32 before;
            VLImageRGBA32 after;
        };
        std::unique_ptr<Payload> m_payload;
    };

    void RedoExecute(KestCommandData* data) override { Apply(data, true); }
    void UndoExecute(KestCommandData* data) override { Apply(data, false); }

private:
    void Apply(KestCommandData* data, bool redo)
    {
        auto* paint = dynamic_cast<PaintData*>(data);
        uint layer = 0;
        VLImageRGBA32 before, after;
        if (!paint || !paint->Get(&layer, &before, &after))
            return;
        if (redo && !m_firstRedo)
            m_firstRedo = true;
        else
            m_document->SetLayerImage(layer, redo ? after : before);
        m_document->SetDocumentState(m_document->GetDocumentState() + (redo ? 1 : -1));
    }

    KTDocumentInterface* m_document;
    bool m_firstRedo;
};

using VLTest::LogCapture;

// The worker of a stack's serializer, for waiting on it and looking inside.
KestCommandDataSerializer* SerializerOf(KestUndoStack& stack);
KestCommandDataSerializer::WorkObject* WorkOf(KestUndoStack& stack);
// The undo files in the private folder of the current temporary folder.
QStringList UndoFiles();
// A flat mask whose alpha falls from left to right and top to bottom.
VLImageRGBA32 RampMask(int width, int height);
// A 128-aligned tiled image with a few tiles of a pattern seeded by `seed`.
VLImageRGBA32 PatternImage(int width, int height, quint32 seed, bool tiled = true);
