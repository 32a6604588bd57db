// Gradient stops and gradients: resolved colours, comparison, the stream
// form and the JSON form.
#include "VLApplication.h"
#include "VLCoreTestSupport.h"
#include "VLGradient.h"

#include <QBuffer>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using VLCoreTest::ScopedFolders;

TEST(VLGradient, ConstructionAndComparison)
{
    const VLGradient builtIn;
    EXPECT_TRUE(builtIn.IsDefault());
    EXPECT_EQ(builtIn.GetFolderName(), "Default Gradients");
    const VLGradient custom(true);
    EXPECT_FALSE(custom.IsDefault());
    EXPECT_EQ(custom.GetFolderName(), "Custom Gradients");

    const VLGradientStop stop;
    EXPECT_EQ(stop.GetPosition(), 0.0);
    EXPECT_EQ(stop.GetColor(), QColor(Qt::black));

    // Folder and default flag play no part in equality; the stops do.
    VLGradient a(false);
    VLGradient b(true);
    a.stops = {VLGradientStop(0.25, Qt::red, false, false, false)};
    b.stops = a.stops;
    EXPECT_EQ(a, b);
    b.stops[0].SetUserColor(true);
    EXPECT_NE(a, b);
    b.stops[0] = a.stops[0];
    b.stops[0].SetPosition(0.25000001);
    EXPECT_NE(a, b);
    b.stops = a.stops + a.stops;
    EXPECT_NE(a, b);
}

TEST(VLGradient, ResolvedColours)
{
    ScopedFolders folders;
    VLApplication::SetBackground(QColor(1, 2, 3));
    VLApplication::SetForeground(QColor(4, 5, 6));
    const struct
    {
        VLGradientStop stop;
        QColor expected;
    } rows[] = {
        {VLGradientStop(0, Qt::red, true, true, true), QColor(1, 2, 3)},
        {VLGradientStop(0, Qt::red, false, true, true), QColor(4, 5, 6)},
        {VLGradientStop(0, Qt::red, false, false, true), QColor(Qt::black)},
        {VLGradientStop(0, Qt::red, false, false, false), QColor(Qt::red)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.stop.GetColor(), row.expected);

    VLGradient gradient;
    gradient.stops = {VLGradientStop(0.0, Qt::red, false, false, false), VLGradientStop(0.25, Qt::blue, false, false, false),
                      VLGradientStop(1.0, Qt::green, true, false, false)};
    const QVector<QPair<double, QColor>> forward = ToGradientStops(gradient);
    ASSERT_EQ(forward.size(), 3);
    EXPECT_EQ(forward[2], qMakePair(1.0, QColor(1, 2, 3)));
    gradient.stops.removeLast();
    const QVector<QPair<double, QColor>> reversed = ToReversedStops(gradient);
    ASSERT_EQ(reversed.size(), 2);
    EXPECT_EQ(reversed[0], qMakePair(0.75, QColor(Qt::blue)));
    EXPECT_EQ(reversed[1], qMakePair(1.0, QColor(Qt::red)));

    const VLGradient made = FromGradientStops({{0.5, Qt::cyan}});
    EXPECT_TRUE(made.IsDefault());
    EXPECT_EQ(made.GetFolderName(), "Default Gradients");
    ASSERT_EQ(made.stops.size(), 1);
    EXPECT_EQ(made.stops[0], VLGradientStop(0.5, Qt::cyan, false, false, false));
    EXPECT_TRUE(FromGradientStops({}).stops.isEmpty());
}

TEST(VLGradient, StopStreamFormIsExact)
{
    const VLGradientStop stop(0.3, QColor(10, 20, 30, 40), true, false, true);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << stop;
    }
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << 0.3 << QColor(10, 20, 30, 40) << quint8(1) << quint8(0) << quint8(1);
    }
    EXPECT_EQ(bytes, expected);
    // 8 bytes of position, 11 of colour (spec and five 16-bit values), 3 flags.
    EXPECT_EQ(bytes.size(), 8 + 11 + 3);

    VLGradientStop back;
    QDataStream in(bytes);
    in >> back;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(back, stop);
    QByteArray again;
    {
        QDataStream out(&again, QIODevice::WriteOnly);
        back.Write(out);
    }
    EXPECT_EQ(again, bytes);
}

TEST(VLGradient, StopJsonForm)
{
    const VLGradientStop stop(0.125, QColor(0x11, 0x22, 0x33, 0x80), false, true, false);
    const QJsonObject json = stop.gradientStopToJson();
    EXPECT_EQ(json.value("position").toDouble(), 0.125);
    EXPECT_EQ(json.value("color").toString(), "#80112233");
    EXPECT_EQ(json.value("background").toBool(true), false);
    EXPECT_EQ(json.value("foreground").toBool(), true);
    EXPECT_EQ(json.value("userColor").toBool(true), false);
    EXPECT_EQ(json.size(), 5);

    // Through the text form too: bit for bit the same stop, alpha kept.
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    VLGradientStop back(0.9, Qt::red, true, true, true);
    EXPECT_EQ(back.jsonToGradientStop(reread), stop);
    EXPECT_EQ(back, stop);
    EXPECT_EQ(back.gradientStopToJson(), json);

    VLGradientStop partial(0.9, Qt::red, true, true, true);
    partial.jsonToGradientStop(QJsonObject{{"position", "text"}, {"color", "not a colour"}});
    EXPECT_EQ(partial.GetPosition(), 0.0);
    EXPECT_FALSE(partial.IsBackground());
    EXPECT_FALSE(partial.IsForeground());
    EXPECT_FALSE(partial.IsUserColor());
    partial.SetUserColor(false);
    EXPECT_FALSE(partial.GetColor().isValid());
    VLGradientStop empty;
    empty.jsonToGradientStop(QJsonObject());
    EXPECT_FALSE(empty.GetColor().isValid());
}

TEST(VLGradient, GradientJsonForm)
{
    VLGradient custom(true);
    custom.SetFolderName("Mine");
    custom.stops = {VLGradientStop(0, Qt::red, false, false, false), VLGradientStop(1, Qt::blue, false, false, true)};

    const QJsonObject own = custom.gradientToJson(false);
    EXPECT_EQ(own.value("folder_name").toString(), "Mine");
    EXPECT_EQ(own.value("is_default").toBool(true), false);
    ASSERT_EQ(own.value("stops").toArray().size(), 2);
    EXPECT_EQ(own.value("stops").toArray().at(1).toObject(), custom.stops[1].gradientStopToJson());

    const QJsonObject asDefault = custom.gradientToJson(true);
    EXPECT_EQ(asDefault.value("folder_name").toString(), "Default Gradients");
    EXPECT_EQ(asDefault.value("is_default").toBool(), true);

    VLGradient back(true);
    back.jsonToGradient(asDefault);
    EXPECT_TRUE(back.IsDefault());
    EXPECT_EQ(back.GetFolderName(), "Default Gradients");
    EXPECT_EQ(back, custom);

    // The folder follows the flag, whatever the object names.
    VLGradient named;
    const VLGradient copy = named.jsonToGradient(QJsonObject{{"folder_name", "Elsewhere"}});
    EXPECT_FALSE(copy.IsDefault());
    EXPECT_EQ(copy.GetFolderName(), "Custom Gradients");
    EXPECT_TRUE(copy.stops.isEmpty());
}
