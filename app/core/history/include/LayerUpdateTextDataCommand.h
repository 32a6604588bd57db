#pragma once

// A finer way to put changes of a text layer under undo: property by
// property, only what the caller changes. For each of thirteen properties
// the command keeps an old and a new value, each with a flag telling
// whether it was recorded, and a bit set (the flags) of the properties redo
// and undo apply. The caller reports each change with UpdateChange (which
// reads the property's old value from the document at its first change) and
// pushes the command; redo applies the new values of the marked properties
// and renders the layer anew, undo the old ones. A step that applies
// properties counts as a change of the document (+1 after a redo, -1 after
// an undo); with no property marked it only renders. A layer that is not a
// text layer is never rendered: rendering would replace its pixels.
//
// The command keeps its state in itself; its command data records nothing.

#include "KestCommand.h"

#include <QColor>
#include <QFont>
#include <QMatrix4x4>
#include <QPoint>
#include <QString>

class KTDocumentInterface;

class LayerUpdateTextDataCommand : public KestCommand
{
public:
    // The side an operation addresses.
    enum UpdateParams
    {
        // Setters mark the property's bit, record its old value from the
        // document the first time and store the new one; getters answer
        // false.
        UpdateChange = 0,
        // Store or give the new value; the flags stay.
        UpdateNewValue = 1,
        // Store or give the old value; the flags stay.
        UpdateOldValue = 2
    };

    // The bits of the flags.
    enum Property
    {
        PropertyText = 0x1,
        PropertyFont = 0x2,
        PropertyTextColor = 0x4,
        PropertyStyle = 0x8,
        PropertyOrientation = 0x10,
        PropertyBend = 0x20,
        PropertyHDistortion = 0x40,
        PropertyVDistortion = 0x80,
        PropertyPosition = 0x100,
        PropertyTextPosition = 0x200,
        PropertyLayerName = 0x400,
        PropertyTransform = 0x800,
        PropertyRenderMode = 0x1000
    };

    template <class Value>
    struct Field
    {
        Value value{};
        bool recorded = false;
    };

    // One side of the command: a value and its recorded flag per property.
    struct Params
    {
        Field<QString> layerName;
        Field<QString> text;
        Field<QFont> font;
        Field<QColor> textColor;
        Field<int> style;
        Field<bool> orientation;
        Field<double> bend;
        Field<double> hDistortion;
        Field<double> vDistortion;
        Field<QPoint> position;
        Field<QPoint> textPosition;
        Field<QMatrix4x4> transform;
        Field<int> renderMode;
    };

    // Both sides start with the layer's present values (the transformation
    // the identity, the render mode 0), nothing recorded or marked.
    LayerUpdateTextDataCommand(KTDocumentInterface* document, unsigned int layer);
    ~LayerUpdateTextDataCommand() override;

    // Each setter answers whether, after it, both values of its property are
    // recorded and equal (an empty change).
    bool SetLayerName(const QString& value, UpdateParams side);
    bool SetText(const QString& value, UpdateParams side);
    bool SetTextFont(const QFont& value, UpdateParams side);
    bool SetTextColor(const QColor& value, UpdateParams side);
    bool SetTextStyle(int value, UpdateParams side);
    bool SetTextOrientation(bool value, UpdateParams side);
    bool SetTextBend(double value, UpdateParams side);
    bool SetTextHDistortion(double value, UpdateParams side);
    bool SetTextVDistortion(double value, UpdateParams side);
    bool SetPosition(const QPoint& value, UpdateParams side);
    bool SetTextPosition(const QPoint& value, UpdateParams side);
    bool SetTextTransform(const QMatrix4x4& value, UpdateParams side);
    bool SetRenderMode(int value, UpdateParams side);

    bool GetLayerName(QString& value, UpdateParams side) const;
    bool GetText(QString& value, UpdateParams side) const;
    bool GetTextFont(QFont& value, UpdateParams side) const;
    bool GetTextColor(QColor& value, UpdateParams side) const;
    bool GetTextStyle(int& value, UpdateParams side) const;
    bool GetTextOrientation(bool& value, UpdateParams side) const;
    bool GetTextBend(double& value, UpdateParams side) const;
    bool GetTextHDistortion(double& value, UpdateParams side) const;
    bool GetTextVDistortion(double& value, UpdateParams side) const;
    bool GetPosition(QPoint& value, UpdateParams side) const;
    bool GetTextPosition(QPoint& value, UpdateParams side) const;
    bool GetTextTransform(QMatrix4x4& value, UpdateParams side) const;
    bool GetRenderMode(int& value, UpdateParams side) const;

    // Font setters that start from the layer's present font: its family
    // replaced, its pixel size replaced, or its weight (bold above 57) and
    // italic taken from the given font. Each answers whether both fonts are
    // recorded and agree in what it replaces.
    bool ReplaceTextFontFamilyFromLayer(const QString& family, UpdateParams side);
    bool ReplaceTextFontSizeFromLayer(int pixelSize, UpdateParams side);
    bool ReplaceTextFontWeightFromLayer(const QFont& font, UpdateParams side);

    // Applies the record's values of the marked properties to the layer, the
    // text last; the recorded flags are not consulted.
    void SetParams(const Params& params);

    int GetFlags() const;
    void SetFlags(int flags);

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

private:
    void InitNewValues();
    // Marks, records and stores one property as the side says.
    template <class Value, class Read>
    void Update(Field<Value> Params::*field, const Value& value, UpdateParams side, int bit, Read read);
    template <class Value>
    bool Get(Field<Value> Params::*field, Value& value, UpdateParams side) const;
    template <class Value>
    bool IsEmptyChange(Field<Value> Params::*field) const;
    void Execute(const Params& params, int step);

    KTDocumentInterface* m_document;
    unsigned int m_layer;
    int m_flags = 0;
    Params m_old;
    Params m_new;
};
