#pragma once

// The preferences page "Appearance" in its first form: the page stands in the
// preferences dialog with an empty form, and OK (Accept) and Cancel (Reject)
// leave the stored settings as they are until its controls are built.

#include <QWidget>

class KTAppearanceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KTAppearanceWidget(QWidget* parent, bool showLanguage, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTAppearanceWidget() override;

public slots:
    void Accept();
    void Reject();
};
