#pragma once

// What the tests of the layer commands share: an adjustment as the
// adjustments plug-in makes them, registered with the application's
// adjustment manager; a document bound to a layers model with the panel's
// selection model; one layer of every kind; records through a real undo
// file; and a writer that lists the values it is given.

#include "IWriter.h"
#include "KestDocumentFixture.h"

#include <KTDocumentModel.h>
#include <VLAdjustment.h>

#include <QItemSelectionModel>
#include <QMap>
#include <QReadWriteLock>
#include <QStringList>
#include <QVariant>

// Sessions hold parameters by role. The session blob is a QDataStream of the
// count and then, in ascending order of role, each role with its value; a
// session it does not hold gives the count 0. Processing adds the level
// (role 1) to every colour channel and, with role 2 true, swaps red and
// blue: what a layer composes depends on its session.
class KestTestAdjustment : public VLAdjustment
{
public:
    enum Role
    {
        Level = 1,
        Swap = 2
    };

    QString GetPluginName() const override { return QStringLiteral("Test adjustment"); }
    QString GetPluginID() const override { return QStringLiteral("{33333333-0000-0000-0000-000000000001}"); }
    QString GetName() const override { return QStringLiteral("Test adjustment"); }
    QString GetID() const override { return QStringLiteral("{33333333-0000-0000-0000-000000000002}"); }
    int GetFlags() const override { return MayBeLayer; }

    QString CreateSession() override;
    bool ReleaseSession(const QString& session) override;
    QByteArray GetSessionBlob(const QString& session) const override;
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override;
    bool Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;

    void SetParameter(const QString& session, int role, const QVariant& value);

    // Makes SetSessionBlob throw, as a failing plug-in would.
    bool throwOnSetBlob = false;
    // Makes SetSessionBlob refuse every blob, as for damaged settings.
    bool refuseSetBlob = false;

private:
    mutable QReadWriteLock m_lock;
    int m_next = 0;
    QMap<QString, QMap<int, QVariant>> m_sessions;
};

// Lists every value as "type:value" (images as their size, raw bytes and
// byte arrays as their length).
class KestListingWriter : public IWriter
{
public:
    bool Write(const QImage& value) override;
    bool Write(int value) override;
    bool Write(unsigned int value) override;
    bool Write(double value) override;
    bool Write(const QList<KTPathElement>& value) override;
    bool Write(const QList<QPair<QList<KTPathElement>, int>>& value) override;
    bool Write(const QPainterPath& value) override;
    bool Write(const QPoint& value) override;
    bool Write(const QPointF& value) override;
    int Write(const char* data, int length) override;
    bool Write(const QRect& value) override;
    bool Write(const QSize& value) override;
    bool Write(const QString& value) override;
    bool Write(const QTransform& value) override;
    bool Write(const VLImage<KTRGBA32i, 128, 128>& value) override;
    bool Write(const QBrush& value) override;
    bool Write(const QMatrix4x4& value) override;
    bool Write(const QFont& value) override;
    bool Write(const QByteArray& value) override;
    bool Write(const GuideItem& value) override;
    bool Write(const QLineF& value) override;

    QStringList values;

private:
    bool Add(const QString& value);
};

class KestLayerFixture : public KestDocumentFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A 240 x 160 document, top to bottom:
    //  1 raster "Clip" clipped to 2, colour label red;
    //  2 raster "Photo" with a disabled, unlinked mask, locks 5;
    //  3 text "Title" with every text setting, label green;
    //  4 adjustment "Tone" (level 40, swap) with a mask, hidden;
    //  5 group "Group" (pass-through, collapsed) holding
    //  6 solid fill "Solid" at opacity 0.5 and
    //  7 gradient fill "Gradient" with a mask;
    //  8 raster "Background".
    void BuildEveryKind();

    // The panel's selection, by row, in selection order.
    void Select(const QList<int>& rows);
    QList<int> SelectedRows() const;

    // Runs the model's thumbnail jobs to their end.
    static void Drain();

    KestTestAdjustment adjustment;
    std::unique_ptr<KTDocumentModel> model;
    std::unique_ptr<QItemSelectionModel> selection;
};

// Writes the data to an undo file, reads the file back into `into` and
// writes that again: both files' bytes in `first` and `second`.
bool KestRoundTrip(KestCommandData& data, KestCommandData& into, QByteArray* first = nullptr,
                   QByteArray* second = nullptr);
// Expects the record back from a real undo file byte for byte in the empty
// record of its class, and, once released, to write nothing.
void KestExpectRecordComesBack(const char* name, KestCommandData& record, KestCommandData& empty);
// The values a data object writes.
QStringList KestWrittenValues(KestCommandData& data);
