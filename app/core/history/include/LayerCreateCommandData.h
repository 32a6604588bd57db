#pragma once

// What the layers panel's new-layer and new-text-layer actions and pasting
// as a new layer record: an empty raster layer or a text layer at an index,
// with name, blend mode, opacity and enclosing group. Only blend mode,
// group, index, opacity and kind go to the undo file; the name, positions,
// text settings and image stay in memory with the data object.

#include "SelectionData.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <VLImage.h>

#include <memory>

class LayerCreateCommandData : public SelectionData
{
public:
    enum LayerType : int
    {
        RasterLayer = 0,
        TextLayer = 1
    };

    // value: kept and never read; callers pass -1.
    LayerCreateCommandData(QItemSelectionModel* selectionModel, LayerType type, int value);
    ~LayerCreateCommandData() override;

    // Payload values; the getters answer false without payload.
    void SetBlendMode(unsigned int mode);
    bool GetBendMode(unsigned int& mode) const;
    // Index of the enclosing group, 0 for none.
    void SetGroup(unsigned int group);
    bool GetGroup(unsigned int& group) const;
    void SetOpacity(double opacity);
    bool GetOpacity(double& opacity) const;
    // Index in the layer table at which the layer is created.
    void SetLayerId(unsigned int index);
    bool GetLayerId(unsigned int& index) const;
    LayerType GetLayerType() const;

    // Values kept beside the payload; the getters always answer true.
    void SetLayerPos(const QPoint& position);
    bool GetLayerPos(QPoint& position) const;
    void SetText(const QString& text);
    bool GetText(QString& text) const;
    void SetTexPosition(const QPoint& position);
    bool GetTextPosition(QPoint& position) const;
    void SetTextFont(const QFont& font);
    bool GetTextFont(QFont& font) const;
    void SetTextColor(const QColor& color);
    bool GetTextColor(QColor& color) const;
    void SetTextStyle(int style);
    bool GetTextStyle(int& style) const;
    void SetTextOrientation(bool orientation);
    bool GetTextOrientation(bool& orientation) const;
    void SetTextBend(double bend);
    bool GetTextBend(double& bend) const;
    void SetTextHDistortion(double distortion);
    bool GetTextHDistortion(double& distortion) const;
    void SetTextVDistortion(double distortion);
    bool GetTextVDistortion(double& distortion) const;
    void SetRenderMode(int mode);
    bool GetRenderMode(int& mode) const;
    void SetLayerName(const QString& name);
    bool GetLayerName(QString& name) const;
    void SetLayerImage(const VLImageRGBA32& image);
    bool GetLayerImage(VLImageRGBA32& image) const;

    // Blend mode, group, index (unsigned ints), opacity, kind.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
    QPoint m_layerPos;
    QString m_text;
    QPoint m_textPosition;
    QFont m_textFont;
    QColor m_textColor = QColor(Qt::black);
    int m_textStyle = 0;
    bool m_textOrientation = false;
    double m_textBend = 0.0;
    double m_textHDistortion = 0.0;
    double m_textVDistortion = 0.0;
    int m_renderMode = 1;
    QString m_layerName;
    VLImageRGBA32 m_layerImage;
};
