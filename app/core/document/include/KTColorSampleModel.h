#pragma once

// The colour samplers of one document: one row per sampler, a point on the
// canvas with a sampling radius and a display format. A sampler's colour is
// the average of the document composite around its point, computed when it
// is read and cached until the composition changes or the radius does.
//
// Interface thread only; the model takes no lock.

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStandardItemModel>

class KTDocumentInterface;

class KTColorSampleModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum SampleFormat {
        SampleRGB = 0,
        SampleCMYK = 1,
    };

    // Where each row keeps its state.
    enum SampleRole {
        PointRole = Qt::UserRole + 1,      // QPoint, canvas pixels
        ColorRole = Qt::UserRole + 2,      // QColor, the cached colour
        RadiusRole = Qt::UserRole + 3,     // int, pixels
        RecomputeRole = Qt::UserRole + 4,  // bool: the cached colour is out of date
        FormatRole = Qt::DisplayRole,      // int, a SampleFormat
    };

    explicit KTColorSampleModel(QObject* parent = nullptr);
    ~KTColorSampleModel() override;

    void InsertPoint(int row, const QPoint& point, const QColor& color);
    void RemovePoint(int row);
    bool SetPoint(int row, const QPoint& point);
    // A new radius marks the cached colour out of date and announces it
    // (SampleColorChanged), so the next read averages with the new radius.
    bool SetSampleRadius(int row, int radius);
    bool SetDisplayFormat(int row, SampleFormat format);

    // The value forms throw std::out_of_range for a row without a sampler;
    // the bool forms answer false and leave the out value alone.
    QPoint GetPoint(int row) const;
    bool GetPoint(int row, QPoint& point) const;
    int GetSampleRadius(int row) const;
    bool GetSampleRadius(int row, int& radius) const;
    SampleFormat GetDisplayFormat(int row) const;
    bool GetDisplayFormat(int row, SampleFormat& format) const;
    // Recomputed first when out of date; fails also without a document.
    QColor GetColor(int row);
    bool GetColor(int row, QColor& color);

    // Attaches the model to a document's composition and style signals (the
    // functions that make and copy documents call it); a null document
    // detaches it.
    void Bind(KTDocumentInterface* document);

signals:
    void SampleInserted(int row);
    void SampleRemoved(int row);
    void SamplePosChanged(int row);
    void SampleColorChanged(int row);

public slots:
    void OnCompositionChanged(QRect rect);
    void OnStyleStateChanged(bool styled);

private:
    void ConnectComposition(bool styled);
    void DisconnectComposition();
    bool Recompute(int row, QColor& color);

    QPointer<KTDocumentInterface> m_document;
    bool m_styled = false;
};
