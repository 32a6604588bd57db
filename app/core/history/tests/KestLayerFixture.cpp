#include "KestLayerFixture.h"

#include "KestCommandSupport.h"
#include "KestUndoFileTesting.h"

#include <GradientFillLayerData.h>
#include <GuideItem.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustmentManager.h>

#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QLineF>
#include <QMatrix4x4>
#include <QReadLocker>
#include <QThreadPool>
#include <QWriteLocker>

#include <stdexcept>

// ---- the adjustment -----------------------------------------------------------

QString KestTestAdjustment::CreateSession()
{
    QWriteLocker locker(&m_lock);
    const QString session = QStringLiteral("test-session-%1").arg(++m_next);
    m_sessions.insert(session, {});
    return session;
}

bool KestTestAdjustment::ReleaseSession(const QString& session)
{
    QWriteLocker locker(&m_lock);
    return m_sessions.remove(session) > 0;
}

QByteArray KestTestAdjustment::GetSessionBlob(const QString& session) const
{
    QReadLocker locker(&m_lock);
    const QMap<int, QVariant> parameters = m_sessions.value(session);
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    stream << int(parameters.size());
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        stream << it.key() << it.value();
    return blob;
}

bool KestTestAdjustment::SetSessionBlob(const QString& session, const QByteArray& blob)
{
    if (throwOnSetBlob)
        throw std::runtime_error("the adjustment failed");
    if (refuseSetBlob)
        return false;
    QDataStream stream(blob);
    int count = 0;
    stream >> count;
    for (int i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        int role = 0;
        QVariant value;
        stream >> role >> value;
        SetParameter(session, role, value);
    }
    return true;
}

void KestTestAdjustment::SetParameter(const QString& session, int role, const QVariant& value)
{
    QWriteLocker locker(&m_lock);
    m_sessions[session][role] = value;
}

bool KestTestAdjustment::Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize&)
{
    int level = 0;
    bool swap = false;
    {
        QReadLocker locker(&m_lock);
        const QMap<int, QVariant> parameters = m_sessions.value(session);
        level = parameters.value(Level).toInt();
        swap = parameters.value(Swap).toBool();
    }
    const QRect area = rect.intersected(image->GetImageRect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const KTRGBA32i p = image->GetPixel(x, y);
            const int r = qBound(0, (swap ? p.b() : p.r()) + level, 255);
            const int b = qBound(0, (swap ? p.r() : p.b()) + level, 255);
            image->SetPixel(x, y, KTRGBA32i(r, qBound(0, p.g() + level, 255), b, p.a()));
        }
    }
    return true;
}

// ---- the listing writer ---------------------------------------------------------

bool KestListingWriter::Add(const QString& value)
{
    values.append(value);
    return true;
}

bool KestListingWriter::Write(const QImage& v)
{
    return Add(QStringLiteral("qimage:%1x%2").arg(v.width()).arg(v.height()));
}
bool KestListingWriter::Write(int v) { return Add(QStringLiteral("int:%1").arg(v)); }
bool KestListingWriter::Write(unsigned int v) { return Add(QStringLiteral("uint:%1").arg(v)); }
bool KestListingWriter::Write(double v) { return Add(QStringLiteral("double:%1").arg(v)); }
bool KestListingWriter::Write(const QList<KTPathElement>&) { return Add(QStringLiteral("elements")); }
bool KestListingWriter::Write(const QList<QPair<QList<KTPathElement>, int>>&)
{
    return Add(QStringLiteral("path"));
}
bool KestListingWriter::Write(const QPainterPath&) { return Add(QStringLiteral("painterpath")); }
bool KestListingWriter::Write(const QPoint& v) { return Add(QStringLiteral("point:%1,%2").arg(v.x()).arg(v.y())); }
bool KestListingWriter::Write(const QPointF& v) { return Add(QStringLiteral("pointf:%1,%2").arg(v.x()).arg(v.y())); }
int KestListingWriter::Write(const char*, int length)
{
    Add(QStringLiteral("raw:%1").arg(length));
    return length;
}
bool KestListingWriter::Write(const QRect& v)
{
    return Add(QStringLiteral("rect:%1,%2,%3,%4").arg(v.x()).arg(v.y()).arg(v.width()).arg(v.height()));
}
bool KestListingWriter::Write(const QSize& v)
{
    return Add(QStringLiteral("size:%1x%2").arg(v.width()).arg(v.height()));
}
bool KestListingWriter::Write(const QString& v) { return Add(QStringLiteral("string:") + v); }
bool KestListingWriter::Write(const QTransform&) { return Add(QStringLiteral("transform")); }
bool KestListingWriter::Write(const VLImageRGBA32& v)
{
    return Add(QStringLiteral("image:%1x%2").arg(v.Width()).arg(v.Height()));
}
bool KestListingWriter::Write(const QBrush&) { return Add(QStringLiteral("brush")); }
bool KestListingWriter::Write(const QMatrix4x4&) { return Add(QStringLiteral("matrix")); }
bool KestListingWriter::Write(const QFont&) { return Add(QStringLiteral("font")); }
bool KestListingWriter::Write(const QByteArray& v) { return Add(QStringLiteral("bytes:%1").arg(v.size())); }
bool KestListingWriter::Write(const GuideItem&) { return Add(QStringLiteral("guide")); }
bool KestListingWriter::Write(const QLineF&) { return Add(QStringLiteral("line")); }

// ---- the fixture --------------------------------------------------------------

void KestLayerFixture::SetUp()
{
    KestDocumentFixture::SetUp();
    VLAdjustmentManager::InitInstance();
    VLAdjustmentManager::GetInstance()->Register(&adjustment);
    document->SetDocumentSize(QSize(240, 160));
    model.reset(new KTDocumentModel);
    model->SetDevicePixelRatio(1.0);
    model->SetDocument(document);
    selection.reset(new QItemSelectionModel(model.get()));
}

void KestLayerFixture::TearDown()
{
    Drain();
    selection.reset();
    model.reset();
    KestDocumentFixture::TearDown();
    VLAdjustmentManager::GetInstance()->Unregister(adjustment.GetID());
    VLAdjustmentManager::ReleaseInstance();
}

void KestLayerFixture::Drain()
{
    for (int i = 0; i < 20; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

void KestLayerFixture::BuildEveryKind()
{
    KTDocumentInterface* d = document;
    ASSERT_TRUE(d->InsertLayerWithImage(QStringLiteral("Background"), PatternImage(240, 160, 1, false), QPoint(0, 0),
                                        0, 1.0, 1));

    auto* gradient = new GradientFillLayerData;
    gradient->baseLine = QLineF(10.5, 20, 200, 140.25);
    gradient->additionalValue = 7;
    gradient->gradientStops = {{0.0, QColor(0, 0, 0, 0)}, {0.4, QColor(250, 10, 10, 200)}, {1.0, Qt::white}};
    gradient->gradientStyle = 1;
    gradient->gradientAngle = 30;
    gradient->gradientScale = 80;
    gradient->gradientReverse = true;
    gradient->gradientDrawOutside = true;
    ASSERT_TRUE(d->InsertFillLayer(QStringLiteral("Gradient"), 1, 1, gradient));
    ASSERT_TRUE(d->CreateLayerMask(1, RampMask(120, 90), true));
    d->SetMaskPosition(1, QPoint(30, 20));
    d->SetLayerBlendMode(1, 3);

    ASSERT_TRUE(
        d->InsertFillLayer(QStringLiteral("Solid"), 1, 0, new SolidColorFillLayerData(QColor(20, 90, 200, 180))));
    d->SetLayerOpacity(1, 0.5);
    ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("Group"), KTDocumentInterface::PassThroughBlendMode,
                                         QColor(Qt::blue), 0.9, {1, 2}, 1));
    d->SetGroupCollapsed(1, true);

    ASSERT_TRUE(d->InsertAdjustmentLayer(QStringLiteral("Tone"), 1, &adjustment));
    QString session;
    ASSERT_TRUE(d->GetAdjustmentID(1, session));
    adjustment.SetParameter(session, KestTestAdjustment::Level, 40);
    adjustment.SetParameter(session, KestTestAdjustment::Swap, true);
    ASSERT_TRUE(d->CreateLayerMask(1, RampMask(240, 160), true));
    d->SetLayerOpacity(1, 0.75);

    ASSERT_TRUE(d->InsertTextLayer(QStringLiteral("Title"), 1));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    d->SetLayerFont(1, font);
    d->SetLayerText(1, QStringLiteral("Velmora\nsecond line"));
    d->SetLayerTextBrush(1, QBrush(QColor(230, 40, 90, 220)));
    d->SetLineSpacing(1, 3);
    d->SetHorizontalStretch(1, 120);
    d->SetVerticalStretch(1, 90);
    TextParagraphParams centred;
    centred.alignment = 2;
    centred.leftIndent = 4;
    centred.spaceAfter = 6;
    d->SetParagraphParams(1, {centred, TextParagraphParams()});
    d->SetTextArea(1, QRect(0, 0, 200, 90));
    d->SetTextPosition(1, QPoint(12, 40));
    d->SetTextRenderMode(1, 1);
    d->SetDeformationStyle(1, 2);
    d->SetDeformationBend(1, 0.25);
    d->SetDeformationHDistortion(1, -0.1);
    QMatrix4x4 turn;
    turn.translate(20, 30);
    turn.rotate(10, 0, 0, 1);
    d->SetTextTransformation(1, turn);
    KestRenderTextLayer(d, 1, QTransform());
    d->SetLayerColor(1, Qt::green);

    ASSERT_TRUE(d->InsertLayerWithImage(QStringLiteral("Photo"), PatternImage(150, 100, 2, false), QPoint(20, 30), 3,
                                        0.8, 1));
    ASSERT_TRUE(d->CreateLayerMask(1, RampMask(80, 60), false));
    d->SetMaskPosition(1, QPoint(40, 50));
    d->SetMaskEnabled(1, false);
    d->SetMaskLinked(1, true);
    d->SetLayerLocks(1, KTDocumentInterface::FlagLockTransparentPixels | KTDocumentInterface::FlagLockPosition);

    ASSERT_TRUE(d->InsertLayerWithImage(QStringLiteral("Clip"), PatternImage(60, 60, 3, false), QPoint(50, 40), 0,
                                        1.0, 1));
    ASSERT_TRUE(d->CreateClippingMasks({1}));
    d->SetLayerColor(1, Qt::red);
    d->SetLayerVisible(7, false);

    ASSERT_EQ(d->GetLayerCount(), 9u);
    ASSERT_EQ(d->GetLayerGroup(6), 5u);
    ASSERT_EQ(d->GetLayerGroup(7), 5u);
    d->SetDocumentState(0);
    Drain();
}

void KestLayerFixture::Select(const QList<int>& rows)
{
    selection->clear();
    for (int row : rows)
        selection->select(model->index(row, 0), QItemSelectionModel::Select);
}

QList<int> KestLayerFixture::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selection->selectedIndexes())
        rows.append(index.row());
    return rows;
}

bool KestRoundTrip(KestCommandData& data, KestCommandData& into, QByteArray* first, QByteArray* second)
{
    auto bytes = [](const KestUndoFile& file) {
        QFile read(file.FileName());
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    KestUndoFile written;
    KestUndoFile again;
    const bool ok = written.Write(data) && written.ReadInto(into) && again.Write(into);
    if (first)
        *first = bytes(written);
    if (second)
        *second = bytes(again);
    return ok;
}

void KestExpectRecordComesBack(const char* name, KestCommandData& record, KestCommandData& empty)
{
    QByteArray first;
    QByteArray second;
    EXPECT_TRUE(KestRoundTrip(record, empty, &first, &second)) << name;
    EXPECT_FALSE(first.isEmpty()) << name;
    EXPECT_EQ(first, second) << name;
    EXPECT_EQ(empty.GetDataType(), record.GetDataType()) << name;

    record.ReleaseSerializeData();
    KestListingWriter writer;
    EXPECT_FALSE(record.Serialize(&writer)) << name;
    EXPECT_TRUE(writer.values.isEmpty()) << name;
    EXPECT_FALSE(empty.Serialize(nullptr)) << name;
    EXPECT_FALSE(empty.Deserialize(nullptr)) << name;
}

QStringList KestWrittenValues(KestCommandData& data)
{
    KestListingWriter writer;
    data.Serialize(&writer);
    return writer.values;
}
