#pragma once

// The activation action of an editing tool (or of an adjustment working on
// the canvas). Explicitly checked: the tool is the user's choice; implicitly
// checked: the tool is in effect and receives the view's input. Checking an
// action also checks it implicitly, the implicit signal first.

#include <QObject>

class VLActivateActionPrivate;

class VLActivateAction : public QObject
{
    Q_OBJECT

public:
    explicit VLActivateAction(QObject* parent = nullptr);
    ~VLActivateAction() override;

    bool IsChecked() const;
    bool IsImplicitlyChecked() const;
    bool IsPathTool() const;
    void SetPathToolFlag(bool pathTool);

    // Whether the checked flags may change now; tools refuse while a gesture
    // is in progress. The base answers the AllowChange flag.
    virtual bool IsAllowChange();

signals:
    void Toggled(bool checked);
    void ImplicitToggled(bool checked);

public slots:
    void AllowChange(bool allow);
    void Toggle();
    void ImplicitToggle();
    void SetChecked(bool checked);
    void SetImplicitChecked(bool checked);

private:
    VLActivateActionPrivate* d;
};
