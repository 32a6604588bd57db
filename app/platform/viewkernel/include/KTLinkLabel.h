#pragma once

// A clickable text that looks like a link. The text stays readable through
// GetText(); a long text is cut with an ellipsis when painted, not in
// GetText(). Its colour is the palette's link colour unless the style sheet
// gives one (qproperty-linkColor), as each theme does for its background.

#include <QAbstractButton>
#include <QColor>

class KTLinkLabel : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor linkColor READ GetLinkColor WRITE SetLinkColor)
public:
    explicit KTLinkLabel(QWidget* parent = nullptr);
    ~KTLinkLabel() override;

    void SetText(const QString& text);
    QString GetText() const;
    // The colour the text is drawn in while enabled (invalid: the palette's
    // link colour).
    QColor GetLinkColor() const;
    void SetLinkColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_linkColor;
};
