#pragma once

// "EXIF Information": a list of EXIF elements in a sortable table of three
// columns, the element's title, its value and a description. The dialog
// keeps its own copy of the list and the table model it built for it; a
// later list replaces both.

#include <KTDialog.h>

#include <VLEXIFElement.h>

#include <QList>

class QDialogButtonBox;
class QStandardItemModel;
class QTableView;

class ExifDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit ExifDialog(QWidget* parent = nullptr);
    ~ExifDialog() override;

    void SetExifData(const QList<VLEXIFElement>& elements);

private:
    QTableView* m_pTableView = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    QList<VLEXIFElement> m_elements;
    QStandardItemModel* m_model = nullptr;
};
