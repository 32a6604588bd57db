// The user manual's PDF, made from its Markdown text when the program is
// built:
//
//   manual_pdf TEXT.md OUT.pdf [HEADING_FONT.ttf]
//
// A4 pages with the text in a plain sans-serif face, the headings in the
// program's own face when one is given, and the page number in each page's
// footer. The file is written whole or not at all. Runs under the offscreen
// platform and needs Qt Gui alone.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <cstdio>

namespace {

// Points of the body text and of headings by level (1 to 3; deeper levels
// take the last).
constexpr qreal kBodyPoints = 10;
constexpr qreal kHeadingPoints[] = {22, 14, 11.5};
constexpr int kResolution = 300;
const QColor kHeadingColour(0x2b, 0x3a, 0x8c);
const QColor kRuleColour(0xb8, 0xbe, 0xd6);

int Fail(const QString& message)
{
    std::fprintf(stderr, "manual_pdf: %s\n", qPrintable(message));
    return 1;
}

// Lengths on the page, in the writer's dots.
qreal Dots(qreal millimetres)
{
    return millimetres * kResolution / 25.4;
}

// Lengths in the formats of the text (margins, padding), which the layout
// takes as pixels of a 96 dpi screen and scales to the writer itself.
qreal Pixels(qreal millimetres)
{
    return millimetres * 96 / 25.4;
}

// Headings in their face, size and colour, with room above them. The
// Markdown reader marks them with a size adjustment that wins over any point
// size, so their text format is replaced rather than merged (headings carry
// no emphasis of their own).
void StyleHeadings(QTextDocument& document, const QString& headingFamily)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level <= 0)
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(Pixels(level == 1 ? 0 : level == 2 ? 5 : 3));
        format.setBottomMargin(Pixels(level == 1 ? 4 : 1));
        cursor.setBlockFormat(format);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat characters;
        if (!headingFamily.isEmpty())
            characters.setFontFamily(headingFamily);
        characters.setFontWeight(QFont::DemiBold);
        characters.setFontPointSize(kHeadingPoints[qMin(level, 3) - 1]);
        characters.setForeground(kHeadingColour);
        cursor.setCharFormat(characters);
    }
}

// Code (file names, commands) in a fixed-width face. The reader gives code,
// and only code, a font family of its own: the platform's fixed font, which
// the offscreen platform does not know.
void StyleCode(QTextDocument& document, const QFont& body)
{
    QList<QPair<int, int>> spans;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().hasProperty(QTextFormat::FontFamily))
                spans.append({fragment.position(), fragment.length()});
        }
    }
    QTextCharFormat code;
    code.setFontFamily(QStringLiteral("DejaVu Sans Mono"));
    code.setFontStyleHint(QFont::Monospace);
    code.setFontPointSize(body.pointSizeF() - 0.5);
    for (const QPair<int, int>& span : qAsConst(spans)) {
        QTextCursor cursor(&document);
        cursor.setPosition(span.first);
        cursor.setPosition(span.first + span.second, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(code);
    }
}

// Tables with thin rules, a little room in the cells and the full text
// width.
void StyleTables(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setBorder(1);
            format.setBorderBrush(kRuleColour);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellPadding(Pixels(1));
            format.setCellSpacing(0);
            // A table that runs onto the next page repeats its header there.
            format.setHeaderRowCount(1);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setTopMargin(Pixels(1.5));
            format.setBottomMargin(Pixels(2.5));
            table->setFormat(format);
        }
        StyleTables(child);
    }
}

// The bottom of a block's first line in the document.
qreal FirstLineBottom(const QTextDocument& document, const QTextBlock& block)
{
    const QRectF box = document.documentLayout()->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    if (!lines || lines->lineCount() == 0)
        return box.bottom();
    const QTextLine first = lines->lineAt(0);
    return box.top() + first.y() + first.height();
}

// A heading never ends a page: a run of headings whose text begins on the
// next page starts that page itself.
void KeepHeadingsWithTheirText(QTextDocument& document)
{
    const qreal page = document.pageSize().height();
    QTextBlock block = document.begin();
    while (block.isValid()) {
        if (block.blockFormat().headingLevel() <= 0) {
            block = block.next();
            continue;
        }
        const QTextBlock first = block;
        while (block.isValid() && block.blockFormat().headingLevel() > 0)
            block = block.next();
        if (!block.isValid())
            break;
        const int headingPage = int(document.documentLayout()->blockBoundingRect(first).top() / page);
        const int textPage = int((FirstLineBottom(document, block) - 1) / page);
        if (textPage > headingPage) {
            QTextBlockFormat format = first.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(first).setBlockFormat(format);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A build runs without a desktop session; the platform plug-in wants a
    // private runtime folder and complains in the build log without one.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3 || arguments.size() > 4)
        return Fail(QStringLiteral("usage: manual_pdf TEXT.md OUT.pdf [HEADING_FONT.ttf]"));

    QFile source(arguments.at(1));
    if (!source.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(source.fileName()));
    const QString text = QString::fromUtf8(source.readAll());

    QString headingFamily;
    if (arguments.size() == 4) {
        const int id = QFontDatabase::addApplicationFont(arguments.at(3));
        if (id < 0)
            return Fail(QStringLiteral("cannot load the font %1").arg(arguments.at(3)));
        headingFamily = QFontDatabase::applicationFontFamilies(id).value(0);
    }

    QSaveFile out(arguments.at(2));
    if (!out.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write %1").arg(out.fileName()));
    QPdfWriter writer(&out);
    writer.setResolution(kResolution);
    writer.setTitle(QStringLiteral("Velmora User Manual"));
    writer.setCreator(QStringLiteral("Velmora"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(22, 20, 22, 14),
                                     QPageLayout::Millimeter));

    // The text is laid out on the writer, so its lines break as they print;
    // the footer keeps a strip of every page to itself.
    const QRect paper = writer.pageLayout().paintRectPixels(kResolution);
    const qreal footer = Dots(10);
    const QSizeF body(paper.width(), paper.height() - footer);

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(kBodyPoints);
    document.setDefaultFont(font);
    document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    StyleCode(document, font);
    StyleHeadings(document, headingFamily);
    StyleTables(document.rootFrame());
    document.setPageSize(body);
    KeepHeadingsWithTheirText(document);

    QPainter painter;
    if (!painter.begin(&writer))
        return Fail(QStringLiteral("cannot paint on %1").arg(out.fileName()));
    QFont small = font;
    small.setPointSizeF(8.5);
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        const QRectF shown(0, page * body.height(), body.width(), body.height());
        painter.save();
        painter.setClipRect(QRectF(QPointF(0, 0), body));
        painter.translate(0, -shown.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setPen(kRuleColour);
        const qreal rule = body.height() + Dots(3);
        painter.drawLine(QPointF(0, rule), QPointF(body.width(), rule));
        painter.setFont(small);
        painter.setPen(Qt::darkGray);
        const QRectF strip(0, body.height(), body.width(), footer);
        painter.drawText(strip, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Velmora User Manual"));
        painter.drawText(strip, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
    }
    if (!painter.end())
        return Fail(QStringLiteral("cannot finish %1").arg(out.fileName()));
    if (!out.commit())
        return Fail(QStringLiteral("cannot write %1").arg(out.fileName()));
    return 0;
}
