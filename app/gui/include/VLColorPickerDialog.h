#pragma once
// A colour dialog beside a document view whose colour is picked by pressing
// on the picture: the press takes the pixel of the document's cache layer
// (layer 0) under it. Every press on the view's scene is swallowed while the
// object lives; one outside the layer picks nothing.
#include <QColor>
#include <QObject>
#include <QPointer>

class QGraphicsScene;
class VLColorDialog;
class VLDocumentView;

class VLColorPickerDialog : public QObject
{
    Q_OBJECT

public:
    VLColorPickerDialog(QObject* parent, VLDocumentView* view);
    ~VLColorPickerDialog() override;

    QColor GetColor() const;
    void SetColor(const QColor& color);
    void SetRecentColor(const QColor& color);
    void UseOnlyOneControlColor();
    void Show();

    VLColorDialog* Dialog() const { return m_dialog; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void ColorChanged(const QColor& color);
    void Rejected();
    void Accepted();

private:
    QPointer<QGraphicsScene> m_scene;
    QPointer<VLDocumentView> m_view;
    VLColorDialog* m_dialog = nullptr;
};
