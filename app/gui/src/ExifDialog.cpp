/*
 * Shows a list of EXIF elements as a read-only table of title, value and description in a dialog
 * with a Close button. The constructor builds the view and ends by calling SetExifData with an
 * empty list; each later call copies the list and replaces the whole model. Title and description
 * are looked up by the element's type, the value comes from the element itself.
 */
#include "ExifDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char kExifContext[] = "ExifDialog";

QString ExifTr(const char* text)
{
    return QCoreApplication::translate(kExifContext, text);
}

QStandardItem* ShownItem(const QString& text)
{
    // With no flags set, a cell can't be selected, edited or enabled. The item has no owner until
    // appendRow hands it to the model.
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::NoItemFlags);
    item->setTextAlignment(Qt::AlignTop | Qt::AlignLeft);
    return item;
}

} // namespace

ExifDialog::ExifDialog(QWidget* parent) : KTDialog(parent)
{
    QWidget* content = Content();
    content->setObjectName(QString::fromLatin1(kExifContext));
    content->setMinimumSize(600, 409);
    content->setMaximumSize(1200, 816);
    setWindowTitle(ExifTr("EXIF Information"));
    auto* layout = new QVBoxLayout(content);
    m_pTableView = new QTableView(content);
    m_pTableView->setObjectName(QStringLiteral("m_pTableView"));
    m_pTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView* header = m_pTableView->horizontalHeader();
    // Rows stay in the list's order until the user sorts by a column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's indicator, so the indicator has to be
    // cleared before this line.
    m_pTableView->setSortingEnabled(true);
    header->setVisible(true);
    header->setMinimumSectionSize(50);
    header->setDefaultSectionSize(150);
    header->setStretchLastSection(true);
    m_pTableView->verticalHeader()->setVisible(false);
    layout->addWidget(m_pTableView);
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, content);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    layout->addWidget(m_pButtonBox);
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    // The dialog takes the content's size: at least 600 x 409.
    if (this->layout())
        this->layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Gives the table its column titles before data arrives; the view must exist by now.
    SetExifData({});
}

ExifDialog::~ExifDialog() = default;

void ExifDialog::SetExifData(const QList<VLEXIFElement>& elements)
{
    m_elements = elements;
    auto* model = new QStandardItemModel(0, 3, this);
    model->setHorizontalHeaderLabels({ExifTr("Title"), ExifTr("Value"), ExifTr("Description")});
    for (const VLEXIFElement& element : m_elements) {
        const int type = element.GetType();
        model->appendRow({ShownItem(VLEXIFElement::GetTypeName(type)), ShownItem(element.GetValue().toString()),
                          ShownItem(VLEXIFElement::GetDescription(type))});
    }
    // The view moves to the new model before the old one is deleted, so it isn't left pointing at
    // a freed model. m_model must be null on the first call.
    m_pTableView->setModel(model);
    delete m_model;
    m_model = model;
    m_pTableView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTableView->resizeRowsToContents();
}
