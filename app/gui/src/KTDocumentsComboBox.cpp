#include "KTDocumentsComboBox.h"

KTDocumentsComboBox::KTDocumentsComboBox(QWidget* parent) : KTComboBox(parent) {}

KTDocumentsComboBox::~KTDocumentsComboBox() = default;
