// The links of every theme (the batch output panel's values, the dialogs'
// clickable texts) stand out from the background they are drawn on.

#include "KTLinkLabel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Renders a KTLinkLabel in a small panel under each of three theme style sheets and checks its
// colour twice: by contrast ratio against the panel's background, and by finding that exact colour
// among the label's painted pixels. The style sheet and the "theme" search paths belong to the
// whole process, so the test saves both first and puts them back at the end.
double Luminance(const QColor& color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// Dividing the lighter by the darker makes the order of the arguments irrelevant: black and white
// give 1.05 / 0.05 = 21, equal colours give 1.
double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ThemeLinkColours, LinksAreReadableOnTheirBackgroundInEveryTheme)
{
    const QString styleSheet = qApp->styleSheet();
    const QStringList searchPaths = QDir::searchPaths(QStringLiteral("theme"));
    for (const char* theme : {"Dark", "Light", "Medium"}) {
        SCOPED_TRACE(theme);
        // Set before the sheet is applied, so that any "theme:" path in it resolves in this
        // theme's folder.
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/") + QLatin1String(theme)});
        QFile sheet(QStringLiteral(":/%1/velmora.qss").arg(QLatin1String(theme)));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        auto* link = new KTLinkLabel(&panel);
        link->SetText(QStringLiteral("Maximum 500px on horizontal"));
        layout->addWidget(link);
        panel.resize(300, 40);
        panel.show();
        QCoreApplication::processEvents();
        // What the panel shows: its background beside the link, and the
        // link's text as painted.
        const QImage shot = panel.grab().toImage();
        const QColor background = shot.pixelColor(1, 1);
        const QColor text = link->GetLinkColor();
        EXPECT_GE(Contrast(text, background), 4.0)
            << text.name().toStdString() << " on " << background.name().toStdString();
        const QImage drawn = link->grab().toImage();
        bool found = false;
        // The comparison is exact: one pixel wholly covered by a glyph is enough, while blended
        // edge pixels do not match.
        for (int y = 0; y < drawn.height() && !found; ++y)
            for (int x = 0; x < drawn.width() && !found; ++x)
                found = drawn.pixelColor(x, y) == text;
        EXPECT_TRUE(found) << "the text is painted in the link colour";
    }
    qApp->setStyleSheet(styleSheet);
    QDir::setSearchPaths(QStringLiteral("theme"), searchPaths);
}

} // namespace
