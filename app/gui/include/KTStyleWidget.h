#pragma once

// The preferences page "Style preset management" in its first form: the page stands in the
// preferences dialog with an empty form. It has no Accept or Reject: its
// edits act on the style manager at once.

#include <QWidget>

class KTStyleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KTStyleWidget(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTStyleWidget() override;
};
