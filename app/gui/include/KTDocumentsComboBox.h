#pragma once

// The combo box of the open documents and batch documents. The main tool
// bar and its manager only place, hide and delete it; the document area
// gives it its entries and behaviour.

#include "KTComboBox.h"

class KTDocumentsComboBox : public KTComboBox
{
    Q_OBJECT

public:
    explicit KTDocumentsComboBox(QWidget* parent = nullptr);
    ~KTDocumentsComboBox() override;
};
