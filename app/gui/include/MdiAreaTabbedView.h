#pragma once

// The tabbed mode of the document area: one document at a time in a stacked
// widget under the tab bar. The stacked widget is hidden while it holds no
// document. Documents() keeps the order of addition; dragging tabs changes
// only the bar. A close first brings the document to front, so the user
// sees what the question is about; while the area is blocked a close is
// refused before that, without a question.

#include "IMdiAreaView.h"

#include <QWidget>

class MdiArea;
class MdiTabBar;
class QStackedWidget;

class MdiAreaTabbedView : public QWidget, public IMdiAreaView
{
    Q_OBJECT
    Q_INTERFACES(IMdiAreaView)

public:
    // The parent must be the document area; the view adds itself to its
    // layout.
    explicit MdiAreaTabbedView(QWidget* parent);
    ~MdiAreaTabbedView() override;

    void Block(bool blocked) override;
    int DocumentsCount() const override;
    QWidget* CurrentDocument() const override;
    QList<QWidget*> Documents() const override;
    QList<QWidget*> TakeDocuments() override;
    void AddDocument(QWidget* widget) override;
    void ShowDocument(QWidget* widget) override;
    void ActivateNextDocument() override;
    void ActivatePrevDocument() override;

    MdiTabBar* TabBar() const;

public slots:
    bool CloseDocument(QWidget* widget) override;
    void OnTitleChanged(const QString& title);
    void OnDocumentWantClose();

private:
    MdiArea* m_area = nullptr;
    MdiTabBar* m_tabBar = nullptr;
    QStackedWidget* m_stack = nullptr;
};
