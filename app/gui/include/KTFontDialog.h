#pragma once

// "Font parameters": a compact font chooser. A family from the system's font
// list, bold, italic and underline switches, and a point size from a short
// list of presets or typed in (6 to 500; the newest typed size stays listed
// after the presets).

#include <KTDialog.h>

#include <QFont>

class KTFontDialogPrivate;

class KTFontDialog : public KTDialog
{
    Q_OBJECT

public:
    // The dialog is a window whatever the flags say (Qt::Window is added).
    KTFontDialog(const QFont& initial, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    // The first family, size 10, no style.
    explicit KTFontDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTFontDialog() override;

    QString GetFontFamily() const;
    // The size field's text as a number; 0 when it is not one.
    int GetFontSize() const;
    bool GetBold() const;
    bool GetItalic() const;
    bool GetUnderline() const;
    // The family and size chosen, weight 75 or 50, italic or normal, and
    // the underline.
    QFont GetSelectedFont() const;

public slots:
    // A family not listed selects the first one.
    void SetFontFamily(const QString& family);
    // A size that is not a preset is shown in the field without being added.
    void SetFontSize(int size);
    void SetBold(bool bold);
    void SetItalic(bool italic);
    void SetUnderline(bool underline);

private slots:
    void OnSizeEditFinished();

private:
    KTFontDialogPrivate* d;
    friend class KTFontDialogPrivate;
};
