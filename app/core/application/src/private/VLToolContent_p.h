#pragma once

// The state and rules that the tool bar and tool widget managers share: one
// general content widget in which at most one registered widget is shown.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <functional>

class QGridLayout;
class QObject;

// The OnContentDestroyed(QObject*) slot both managers have.
inline const char* const kDestroyedSlot = SLOT(OnContentDestroyed(QObject*));

class VLToolContentPrivate
{
public:
    // `clearFocusOnHide`: the tool bar manager takes the keyboard focus out of
    // a bar it hides; the tool widget manager leaves focus alone.
    VLToolContentPrivate(QObject* owner, bool clearFocusOnHide, std::function<void()> contentChanged);
    ~VLToolContentPrivate();

    // `destroyedSlot` is the owner's OnContentDestroyed(QObject*) signature
    // (kDestroyedSlot).
    bool Add(QWidget* widget, const QString& uid, const char* destroyedSlot);
    void Activate(QWidget* widget);
    void Remove(QWidget* widget, const char* destroyedSlot);
    void OnDestroyed(QObject* object);
    QString CurrentUID() const;

    QObject* owner;
    // Guarded: a main window that deletes the content instead of handing it
    // back must not make the manager delete it a second time.
    QPointer<QWidget> content;
    // The content's; valid only while the content lives.
    QGridLayout* layout;
    QObject* current = nullptr;
    QMap<QObject*, QString> uidByWidget;

private:
    void Hide(QWidget* widget);

    bool m_clearFocusOnHide;
    std::function<void()> m_contentChanged;
};
