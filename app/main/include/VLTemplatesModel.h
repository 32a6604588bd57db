#pragma once

// The templates of one tab of the new-file dialog as a grid of five cells a
// row. The dialog owns the items; the model only points to them.

#include <QAbstractTableModel>
#include <QList>

class VLTemplateItem;

class VLTemplatesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = 5;

    explicit VLTemplatesModel(QObject* parent = nullptr);

    void SetTemplates(const QList<VLTemplateItem*>& templates);
    const QList<VLTemplateItem*>& GetTemplates() const { return m_templates; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // The close button of a user template was pressed.
    void closeItem(QModelIndex index);

private:
    QList<VLTemplateItem*> m_templates;
};
