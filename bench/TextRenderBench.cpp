// Rendering a text layer as the text tool does at every key: the layer's
// text set, the layer loaded into the text geometry object and drawn into
// the document, then the caret, centering mark and underline asked for.
// Texts of 2,000 and 20,000 characters in DejaVu Sans 24 pt, wrapped at
// 1200 px, left aligned, no warp; and one character typed at the end of the
// 2,000-character text. bench/text_vs_vips.sh runs `vips text` with the same
// font, size and width in the same run.
//
//   text_render_bench --write-text N FILE    writes the N-character text

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentRGBA32i.h"
#include "KTImageHelper.h"
#include "VLBenchTemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

#include <cstring>

namespace {

// Words of ordinary lengths, so the text wraps as prose does.
QString Prose(int length)
{
    static const char* const words[] = {"harbour", "boats", "sleep", "under", "a", "quiet", "sky", "while",
                                        "the", "gulls", "circle", "over", "old", "stone", "piers", "and"};
    QString text;
    for (int i = 0; text.size() < length; ++i) {
        text += QLatin1String(words[(i * 7 + i / 16) % 16]);
        text += QLatin1Char(' ');
    }
    text.truncate(length);
    return text;
}

struct TextFixture
{
    KTDocumentInterface* document = nullptr;

    TextFixture()
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        dynamic_cast<KTDocumentRGBA32i*>(document)->StopBlending();
        document->SetDocumentSize(QSize(1400, 9000));
        document->InsertTextLayer(QStringLiteral("Text"), 1);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(24);
        document->SetLayerFont(1, font);
        document->SetLayerTextBrush(1, QBrush(Qt::black));
        document->SetTextRenderMode(1, 2);
        document->SetTextPosition(1, QPoint(0, 0));
        document->SetTextArea(1, QRect(0, 0, 1200, 8900));
    }
    ~TextFixture()
    {
        KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    // What one key costs the tool after the buffer changed.
    void Render(const QString& text)
    {
        document->SetLayerText(1, text);
        KTImageHelper helper;
        helper.InitHelper(document, 1);
        helper.SetRenderMode(document->GetTextRenderMode(1));
        QTransform applied;
        helper.drawImage(document, 1, QTransform(), applied, false, false, false);
        const int caret = helper.GetPositionWithWrap(text.size());
        benchmark::DoNotOptimize(helper.GetVerticalLine(QPoint(0, 0), caret, 10));
        benchmark::DoNotOptimize(helper.GetCenteringMark(QPoint(0, 0)));
        benchmark::DoNotOptimize(helper.GetUnderLine(QPoint(0, 0)));
    }
};

TextFixture& Shared()
{
    static TextFixture fixture;
    return fixture;
}

void BM_RenderText(benchmark::State& state)
{
    const QString text = Prose(int(state.range(0)));
    for (auto _ : state)
        Shared().Render(text);
    state.counters["characters"] = double(text.size());
}
BENCHMARK(BM_RenderText)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layer holds the 2,000 characters; each round types one more and
// takes it back outside the timing.
void BM_TypeOneCharacter(benchmark::State& state)
{
    const QString text = Prose(2000);
    Shared().Render(text);
    for (auto _ : state) {
        Shared().Render(text + QLatin1Char('x'));
        state.PauseTiming();
        Shared().Render(text);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeOneCharacter)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VLBenchTemporaryFolder temporary;
    if (argc == 4 && std::strcmp(argv[1], "--write-text") == 0) {
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(Prose(QByteArray(argv[2]).toInt()).toUtf8());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
