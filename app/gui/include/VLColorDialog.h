#pragma once
// The program's colour dialog: the colour widget in a frameless dialog with
// OK and Cancel, starting in the state of the main window's colour panel
// and announcing every change of the colour while it is open.
#include <KTDialog.h>

#include <QColor>

#include <memory>

class VLColorDialogPrivate;
class VLColorWidget;

class VLColorDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit VLColorDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLColorDialog() override;

    // Hides a shown colour picker panel first (it stays hidden), then runs
    // application-modal; 1 when accepted.
    int Exec();
    QColor GetColor() const;
    void SetColor(const QColor& color);
    void SetRecentColor(const QColor& color);
    void UseOnlyOneControlColor();

    VLColorWidget* ColorWidget() const;

signals:
    void ColorChanged(const QColor& color);

private:
    std::unique_ptr<VLColorDialogPrivate> d;
};
