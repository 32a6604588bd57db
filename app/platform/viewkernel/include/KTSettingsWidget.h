#pragma once

// A settings page: a general area, an advanced area that the state button
// shows and hides (hidden at first), and a footer area below both. Pages put
// their forms into the areas; a page with no advanced settings hides the
// state button, a page with no footer hides the footer area.

#include <QWidget>

class QAbstractButton;
class QPushButton;

class KTSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KTSettingsWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTSettingsWidget() override;

    QWidget* GetGeneralArea() const;
    QWidget* GetAdvancedArea() const;
    QWidget* GetFooterArea() const;
    QAbstractButton* GetStateButton() const;

    void SetAdvancedVisible(bool visible);
    bool IsAdvancedVisible() const;

signals:
    void AdvancedVisibilityChanged(bool visible);

private:
    void UpdateStateText();

    QWidget* m_general;
    QWidget* m_advanced;
    QWidget* m_footer;
    QPushButton* m_state;
};
