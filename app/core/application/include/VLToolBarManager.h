#pragma once

// The process-wide holder of the option bars of the tools (the main window's
// tool option bar): one general content widget, owned here, showing at most
// one registered widget at a time. Every operation is static and does nothing
// (answering false, null, true for IsGeneralContentEmpty, or empty) without an
// instance.

#include <QObject>
#include <QString>

class QWidget;
class VLToolContentPrivate;

class VLToolBarManager : public QObject
{
    Q_OBJECT

public:
    static void InitInstance();
    static VLToolBarManager* GetInstance();
    static void ReleaseInstance();

    // Registers and hides the widget; false if it is registered already.
    static bool Add(QWidget* widget, const QString& uid);
    // Shows a registered widget (null: shows nothing) and hides the shown one.
    static void Activate(QWidget* widget);
    // Unregisters the widget; it is not deleted.
    static void Remove(QWidget* widget);
    static QString CurrentUID();
    static QWidget* GeneralContent();
    static bool IsGeneralContentEmpty();

signals:
    void ContentChanged();

private slots:
    void OnContentDestroyed(QObject* object);

private:
    VLToolBarManager();
    ~VLToolBarManager() override;
    Q_DISABLE_COPY(VLToolBarManager)

    VLToolContentPrivate* d;
};
