#pragma once

// The preferences page "Appearance": the theme and the language of the
// interface. The page reads both when it is built and stores them in Accept;
// they take effect at the next start, which the first change of each tells
// the user, once per opening of the preferences.

#include <QWidget>

class KTAppearanceWidget : public QWidget
{
    Q_OBJECT

public:
    // showLanguages false hides the language group.
    explicit KTAppearanceWidget(QWidget* parent, bool showLanguages, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTAppearanceWidget() override;

    class Private;

public slots:
    void Accept();
    void Reject();

private slots:
    void OnToggled(bool checked);
    void OnLanguageChanged(int index);

private:
    Private* d;
};
