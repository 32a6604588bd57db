// The questions of the image style panel about unsaved style changes
// (KTImageStyleWidgetPrivate), asked before another preset is applied or
// the document is closed, and the saves they lead to.

#include "KTImageStyleWidget_p.h"

#include "KTImageStyleWidget.h"
#include "KTImageStyleWidgetSupport_p.h"
#include "KTNewStyleDialog.h"

#include <KTDocumentInterface.h>
#include <KTMessageBox.h>
#include <KTStyle.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>

#include <map>

namespace {

// ---- the questions ----------------------------------------------------------

int AskChangedStyle(QWidget* parent, const QString& name, const QString& uid, const char* cancelText)
{
    KTMessageBox box(parent);
    KTImageStyleWidgetPrivate::FillChangedStyleQuestion(box, name, uid, cancelText);
    return box.Exec(true);
}

int AskMissingStyle(QWidget* parent, const QString& name, const char* yesText)
{
    KTMessageBox box(parent);
    KTImageStyleWidgetPrivate::FillMissingStyleQuestion(box, name, yesText);
    return box.Exec(true);
}

// A document that never took a preset has a style without name or UID,
// which is the built-in empty style: its questions and the name proposed
// for saving it speak of "Normal", not of a style "".
QString ShownStyleName(const KTStyleProxy* documentStyle)
{
    const QString name = documentStyle->GetStyleName();
    return name.isEmpty() ? KTStyleItemModel::GetNormalStyleName() : name;
}

void SendStyleAnswerEvent(int answer)
{
    static const std::map<int, std::pair<const char*, int>> events {
        {KTMessageBox::Yes, {"dialogue_style_modified_save", 104}},
        {KTMessageBox::No, {"dialogue_style_modified_dont_save", 105}},
        {KTMessageBox::Cancel, {"dialogue_style_modified_cancel", 106}},
    };
    const auto found = events.find(answer);
    if (found != events.end())
        Event(found->second.first, found->second.second);
}

// A save the user chose that could not be made keeps the user where they
// were; they are told, so the edits are not lost unseen.
bool SaveFailed(QWidget* parent)
{
    KTMessageBox::Critical(parent, PanelText("Velmora"), PanelText("The style could not be saved."),
                           KTMessageBox::Ok, KTMessageBox::Ok);
    return false;
}

// Writes the document's effects into the stored style of that UID; false
// (reported) when it is no longer registered.
bool SaveIntoStoredStyle(QWidget* parent, const KTStyleProxy* documentStyle, const QString& uid)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyle* stored = manager ? manager->GetStyle(uid) : nullptr;
    if (!stored)
        return SaveFailed(parent);
    documentStyle->SaveToStyle(*stored);
    emit stored->StyleChanged();
    return true;
}

// Asks for a name and group and stores the document's effects as a new
// preset: false when the dialog is not accepted or nothing could be made.
bool SaveAsNewStyle(QWidget* parent, const KTStyleProxy* documentStyle, const QString& groupUID,
                    const QString& proposal)
{
    KTNewStyleDialog dialog(parent);
    dialog.SetCurrentGroup(groupUID);
    dialog.SetName(proposal);
    dialog.SelectNameText();
    if (dialog.Exec(true) != 1)
        return false;
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyle* created = manager ? manager->CreateStyle(dialog.GetName(), manager->GetGroup(dialog.GetSelectedGroup()))
                               : nullptr;
    if (!created)
        return SaveFailed(parent);
    documentStyle->SaveToStyle(*created);
    emit created->StyleChanged();
    return true;
}

QString NameTemplate()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    return manager ? manager->GetStyleNameTemplate() : QString();
}

} // namespace

void KTImageStyleWidgetPrivate::FillChangedStyleQuestion(KTMessageBox& box, const QString& name, const QString& uid,
                                                         const char* cancelText)
{
    box.setWindowTitle(PanelText("Velmora"));
    box.SetIcon(KTMessageBox::QuestionIcon);
    box.SetText(QuestionText("Style %1 has been changed. Would you like to save changes?").arg(name));
    box.AddButton(uid == NormalUID() ? QuestionText("Yes, save as new") : QuestionText("Yes, save"),
                  KTMessageBox::Yes);
    box.AddButton(QuestionText("No, don't save"), KTMessageBox::No);
    box.AddButton(QuestionText(cancelText), KTMessageBox::Cancel);
}

void KTImageStyleWidgetPrivate::FillMissingStyleQuestion(KTMessageBox& box, const QString& name, const char* yesText)
{
    box.setWindowTitle(PanelText("Velmora"));
    box.SetIcon(KTMessageBox::QuestionIcon);
    box.SetText(QuestionText("The document's style \"%1\" doesn't exist. Would you like to save changes?").arg(name));
    box.AddButton(QuestionText(yesText), KTMessageBox::Yes);
    box.AddButton(QuestionText("No, don't save"), KTMessageBox::No);
    box.AddButton(QuestionText("Return back"), KTMessageBox::Cancel);
}

// ---------------------------------------------------------------------------
// Unsaved style questions

bool KTImageStyleWidgetPrivate::ConfirmStyleChanges(KTStyleProxy* documentStyle, const QModelIndex& presetRow)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (presetRow.isValid()) {
        KTStyleProxy* preset = RowProxy(presetRow);
        const QString uid = presetRow.data(kStyleUIDRole).toString();
        // Against the stored preset where there is one, as the document
        // took its effects from there (the row leaves some out).
        KTStyle* stored = manager ? manager->GetStyle(uid) : nullptr;
        if (stored ? IsSameEffects(documentStyle, stored) : IsSameEffects(documentStyle, preset))
            return true;
        const QString name = preset ? preset->GetStyleName() : presetRow.data(Qt::DisplayRole).toString();
        const int answer = AskChangedStyle(q, name, uid, "Return back");
        SendStyleAnswerEvent(answer);
        if (answer == KTMessageBox::No)
            return true;
        if (answer != KTMessageBox::Yes)
            return false;
        if (!manager)
            return true;
        if (uid != NormalUID())
            return SaveIntoStoredStyle(q, documentStyle, uid);
        return SaveAsNewStyle(q, documentStyle, CurrentGroupUID(), manager->GetStyleNameTemplate());
    }
    if (documentStyle->rowCount() == 0 || !manager)
        return true;
    const QString uid = documentStyle->GetStyleUID();
    KTStyle* stored = manager->GetStyle(uid);
    if (!stored) {
        const int answer = AskMissingStyle(q, ShownStyleName(documentStyle), "Yes, save");
        if (answer == KTMessageBox::No)
            return true;
        if (answer == KTMessageBox::Yes)
            return SaveAsNewStyle(q, documentStyle, CurrentGroupUID(), ShownStyleName(documentStyle));
        return false;
    }
    if (IsSameEffects(documentStyle, stored))
        return true;
    const int answer = AskChangedStyle(q, documentStyle->GetStyleName(), uid, "Return back to editing");
    SendStyleAnswerEvent(answer);
    if (answer == KTMessageBox::No)
        return true;
    if (answer != KTMessageBox::Yes)
        return false;
    if (!KTStyleManager::Instance())
        return true;
    if (uid != NormalUID())
        return SaveIntoStoredStyle(q, documentStyle, uid);
    return SaveAsNewStyle(q, documentStyle, CurrentGroupUID(), NameTemplate());
}

bool KTImageStyleWidget::CanCloseDocument(const KTDocumentInterface* document, QWidget* parent)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager || !document)
        return true;
    const KTStyleProxy* proxy = document->GetStyleProxy();
    if (!proxy)
        return true;
    const QString uid = proxy->GetStyleUID();
    if (KTStyle* stored = manager->GetStyle(uid)) {
        if (KTImageStyleWidgetPrivate::IsSameEffects(proxy, stored))
            return true;
        const int answer = AskChangedStyle(parent, proxy->GetStyleName(), uid, "Return back");
        SendStyleAnswerEvent(answer);
        if (answer == KTMessageBox::No)
            return true;
        if (answer != KTMessageBox::Yes)
            return false;
        if (uid != NormalUID())
            return SaveIntoStoredStyle(parent, proxy, uid);
        return SaveAsNewStyle(parent, proxy, QString(), NameTemplate());
    }
    if ((uid == NormalUID() || uid.isEmpty()) && proxy->rowCount() == 0)
        return true;
    const int answer = AskMissingStyle(parent, ShownStyleName(proxy), "Yes, save as");
    if (answer == KTMessageBox::Yes)
        return SaveAsNewStyle(parent, proxy, QString(), ShownStyleName(proxy));
    return answer == KTMessageBox::No;
}
