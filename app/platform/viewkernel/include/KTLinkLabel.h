#pragma once

// A clickable text that looks like a link. The text stays readable through
// GetText(); a long text is cut with an ellipsis when painted, not in
// GetText().

#include <QAbstractButton>

class KTLinkLabel : public QAbstractButton
{
    Q_OBJECT
public:
    explicit KTLinkLabel(QWidget* parent = nullptr);
    ~KTLinkLabel() override;

    void SetText(const QString& text);
    QString GetText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
