// The style dialogs: names refused and accepted, the effect list, the text
// question, the edit dialog writing back only on OK, and the check boxes of
// the effect list's delegate.

#include "KTAddEffectDialog.h"
#include "KTBatchPreview.h"
#include "KTInputTextDialog.h"
#include "KTNewStyleDialog.h"
#include "KTStyleEditDialog.h"
#include "KTStyleProxyDelegate.h"
#include "KTTitleBar.h"
#include "StyleTestSupport.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <KTStyle.h>
#include <KTStyleGroup.h>
#include <KTStyleManager.h>
#include <VLNullDocumentManager.h>
#include <VLStatisticsService.h>
#include <VLTestDocuments.h>
#include <VLTestSupport.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <utility>
#include <QStyle>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Style dialogs are run here without a user: each test queues answers with the kernel's test
// support, calls Exec, and the queued callback fills in fields and presses buttons while the
// dialog is running. Afterwards the test looks at the style manager, the recorded message boxes or
// the signals to see what was let through. Answers are taken in the order they were queued, so a
// dialog opened from inside another needs its answer queued after the outer one's. Previews work
// on the global thread pool, and tests that start them wait for it before the effects or the
// document go away.
const QString kEditRed = QStringLiteral("{C0000000-0000-0000-0000-000000000001}");
const QString kEditZeta = QStringLiteral("{C0000000-0000-0000-0000-000000000002}");
const QString kEditAlpha = QStringLiteral("{C0000000-0000-0000-0000-000000000003}");
const QString kEditLayerOnly = QStringLiteral("{C0000000-0000-0000-0000-000000000004}");

// Presses a standard button of the dialog's button box. As with a real click, a disabled button
// does nothing; the box must contain the button asked for.
void Click(KTDialog* dialog, QDialogButtonBox::StandardButton which)
{
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"))->button(which)->click();
}

// The old names of the rename events, as the worker delivers them.
class RenameEvents : public VLStatisticsService
{
public:
    bool IsReady() override { return true; }
    void Deliver(const QJsonObject& event) override
    {
        if (event.value(QStringLiteral("event")).toString() != QStringLiteral("image_style_preset_rename"))
            return;
        // Events arrive on the worker's thread while the test reads the names from its own, so
        // both sides take the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_names << event.value(QStringLiteral("properties")).toObject().value(QStringLiteral("old name")).toString();
        m_arrived.notify_all();
    }
    // Blocks until at least this many names have come, or 20 seconds have passed, and returns a
    // copy of what is there. On a timeout the list is shorter than asked for, so callers should
    // read it with value() rather than at().
    QStringList WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before waiting as well, so an event delivered before this call
        // is not missed.
        m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_names.size() >= count; });
        return m_names;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QStringList m_names;
};

// Keeps the kernel's test mode on for as long as the style manager exists: it is enabled before
// InitInstance and disabled after ReleaseInstance. The dialogs reach the manager through its
// single instance, so each test starts with a new one.
class StyleDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
        KTStyleManager::InitInstance();
    }
    void TearDown() override
    {
        KTStyleManager::ReleaseInstance();
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
    }
    // The names are added out of alphabetical order, so a sorted list can't come from the order of
    // adding. "Beta" may only be a layer; if it were listed, it would stand between "Alpha" and
    // "Red".
    void AddEffects(VLStyleTest::EffectSet& set)
    {
        set.Add(kEditRed, QStringLiteral("Red"), VLAdjustment::MayBeEffect, qRgb(255, 0, 0));
        set.Add(kEditZeta, QStringLiteral("Zeta"), VLAdjustment::MayBeEffect, qRgb(0, 0, 255));
        set.Add(kEditAlpha, QStringLiteral("Alpha"), VLAdjustment::MayBeEffect, qRgb(0, 255, 0));
        set.Add(kEditLayerOnly, QStringLiteral("Beta"), VLAdjustment::MayBeLayer, qRgb(0, 255, 0));
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is there for every
    // dialog of the test.
    VLStyleTest::StyleTheme theme;
};

TEST_F(StyleDialogsTest, NewStyleRefusesTakenNamesAndOffersTheGroups)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    {
        KTNewStyleDialog empty;
        EXPECT_TRUE(empty.GetSelectedGroup().isEmpty()); // no groups
    }
    KTStyleGroup* first = manager->CreateGroup(QStringLiteral("First"));
    KTStyleGroup* second = manager->CreateGroup(QStringLiteral("Second"));
    manager->CreateStyle(QStringLiteral("Taken"), first);

    KTNewStyleDialog dialog;
    // Without a call to SetCurrentGroup the group created first is selected.
    EXPECT_EQ(dialog.GetSelectedGroup(), first->GetUID());
    dialog.SetCurrentGroup(second->GetUID());
    EXPECT_EQ(dialog.GetSelectedGroup(), second->GetUID());
    // This ID belongs to no group. The selection becomes empty instead of staying on the second
    // group.
    dialog.SetCurrentGroup(second->GetUID().toLower() + "x");
    EXPECT_TRUE(dialog.GetSelectedGroup().isEmpty());

    // Answers the refusal's message box, which appears while the callback below is still running;
    // it has to be queued before Exec.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    bool openAfterRefusal = false;
    KTKernelTesting::AnswerDialog([&](KTDialog* d) {
        auto* self = static_cast<KTNewStyleDialog*>(d);
        self->SetName(QStringLiteral("Taken"));
        Click(d, QDialogButtonBox::Ok);
        // Read straight after the first OK: still running means the taken name didn't close the
        // dialog.
        openAfterRefusal = d->IsRunning();
        self->SetName(QString()); // an empty name is not refused
        Click(d, QDialogButtonBox::Ok);
        return 0;
    });
    // The result 1 comes from the second OK, not from the 0 the callback returns.
    EXPECT_EQ(dialog.Exec(true), 1);
    EXPECT_TRUE(openAfterRefusal);
    const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
    // A single box for two presses of OK: the taken name raised it, the empty one did not.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).title, QStringLiteral("Wrong style name"));
    EXPECT_EQ(calls.at(0).text, QStringLiteral("Style name is already in use"));
}

TEST_F(StyleDialogsTest, AddEffectListsLayerEffectsByName)
{
    // Runs only while there is no adjustment manager. The dialog must still open then, with an
    // empty effect ID.
    if (!VLAdjustmentManager::GetInstance()) {
        KTAddEffectDialog none;
        EXPECT_TRUE(none.GetEffectUID().isEmpty());
    }
    VLStyleTest::EffectSet set;
    AddEffects(set);
    KTAddEffectDialog dialog;
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("m_pEffects"));
    // Three of the four effects: the one that may only be a layer is left out.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Alpha"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("Red"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("Zeta"));
    EXPECT_EQ(dialog.GetEffectUID(), kEditAlpha);
    // IDs are compared with their case. The lower-case form differs in its first letter, matches
    // nothing and leaves the list alone.
    dialog.RemoveEffect(kEditAlpha.toLower());
    EXPECT_EQ(list->count(), 3);
    dialog.RemoveEffect(kEditAlpha);
    EXPECT_EQ(list->count(), 2);
}

// The kernel's title bar shows the dialog's own title, not its form's.
TEST_F(StyleDialogsTest, ThePresetAndEffectDialogsNameThemselvesInTheirTitleBars)
{
    KTNewStyleDialog preset;
    KTAddEffectDialog effect;
    // The edit dialog has its title even without a style to edit.
    KTStyleEditDialog edit(nullptr);
    const std::pair<KTDialog*, QString> cases[] = {{&preset, QStringLiteral("New preset")},
                                                   {&effect, QStringLiteral("Add effect")},
                                                   {&edit, QStringLiteral("Edit preset")}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.first->windowTitle(), c.second);
        auto* bar = c.first->findChild<KTTitleBar*>();
        // An assertion and not an expectation, because the next line uses the pointer.
        ASSERT_NE(bar, nullptr) << c.second.toStdString();
        EXPECT_EQ(bar->Text(), c.second);
    }
}

TEST_F(StyleDialogsTest, InputTextHandsBackTheTextAlsoAfterCancel)
{
    KTKernelTesting::AnswerDialog([](KTDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("m_pText"))->setText(QStringLiteral("edited"));
        Click(d, QDialogButtonBox::Cancel);
        return 0;
    });
    QString text = QStringLiteral("start");
    // The text is passed in as the start value and written back whatever button was pressed. Only
    // the result 1 means OK, so a caller has to check it before using the text.
    EXPECT_NE(KTInputTextDialog::GetInputText(QStringLiteral("Title"), QStringLiteral("Label:"), text), 1);
    EXPECT_EQ(text, QStringLiteral("edited"));
}

TEST_F(StyleDialogsTest, EditDialogWritesBackOnlyOnOk)
{
    VLStyleTest::EffectSet set;
    AddEffects(set);
    auto events = std::make_shared<RenameEvents>();
    // Installed before the first rename so that no event is lost, and taken out again near the end
    // of the test so that later tests don't report to it.
    VLStatisticsService::Install(events);
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyle* same = manager->CreateStyle(QStringLiteral("Same"), nullptr);
    KTStyle* style = manager->CreateStyle(QStringLiteral("A"), nullptr);
    style->AppendEffect(kEditRed, QByteArray(), true);
    // Created after the first effect was appended, so it counts only changes made by the dialog.
    QSignalSpy changed(style, &KTStyle::StyleChanged);

    // Makes the callback for one run of the edit dialog: it sets the name, presses the add button
    // the given number of times and then closes with the given button. Each press opens the
    // add-effect dialog, which takes the next queued answer. The inner lambda copies its values,
    // because it runs after this call has returned.
    const auto rename = [](const QString& name, QDialogButtonBox::StandardButton button, int adds) {
        return [=](KTDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("m_pName"))->setText(name);
            for (int i = 0; i < adds; ++i)
                d->findChild<QToolButton*>(QStringLiteral("m_pAddEffect"))->click();
            Click(d, button);
            return 0;
        };
    };
    // Cancelled: nothing reaches the preset.
    KTKernelTesting::AnswerDialog(rename(QStringLiteral("C"), QDialogButtonBox::Cancel, 1));
    // For the add-effect dialog opened inside the edit dialog. Were it queued first, the edit
    // dialog would take it and the callback would go to the wrong dialog.
    KTKernelTesting::AnswerDialog(1);
    {
        KTStyleEditDialog dialog(style);
        dialog.Exec(true);
    }
    EXPECT_EQ(style->GetName(), QStringLiteral("A"));
    EXPECT_EQ(style->GetEffectCount(), 1);
    EXPECT_EQ(changed.count(), 0);

    // The unchanged name sends no event.
    KTKernelTesting::AnswerDialog(rename(QStringLiteral("Same"), QDialogButtonBox::Ok, 0));
    {
        KTStyleEditDialog dialog(same);
        EXPECT_EQ(dialog.Exec(true), 1);
    }

    // Renamed, the same effect added twice, and no group kept none.
    KTKernelTesting::AnswerDialog(rename(QStringLiteral("B"), QDialogButtonBox::Ok, 2));
    // One answer for each of the two presses. The add-effect dialog is accepted untouched, so both
    // times it gives the first name in its list, "Alpha".
    KTKernelTesting::AnswerDialog(1);
    KTKernelTesting::AnswerDialog(1);
    {
        KTStyleEditDialog dialog(style);
        EXPECT_EQ(dialog.Exec(true), 1);
    }
    EXPECT_EQ(style->GetName(), QStringLiteral("B"));
    EXPECT_EQ(style->GetGroup(), nullptr);
    ASSERT_EQ(style->GetEffectCount(), 3);
    // New effects go behind those the style already had.
    EXPECT_EQ(style->EffectAt(0), kEditRed);
    EXPECT_EQ(style->EffectAt(1), kEditAlpha);
    EXPECT_EQ(style->EffectAt(2), kEditAlpha);
    // A new name and two more effects make one signal: the dialog writes everything back in one
    // go.
    EXPECT_EQ(changed.count(), 1);
    // The first event must carry the old name "A". Had the unchanged "Same" sent one, it would
    // have come earlier and stood here instead.
    EXPECT_EQ(events->WaitFor(1).value(0), QStringLiteral("A"));
    VLStatisticsService::Install(nullptr);

    // Without a style nothing can be edited.
    KTStyleEditDialog empty(nullptr);
    EXPECT_FALSE(empty.findChild<QLineEdit*>(QStringLiteral("m_pName"))->isEnabled());
    EXPECT_FALSE(empty.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"))
                     ->button(QDialogButtonBox::Ok)
                     ->isEnabled());
    // The previews' tasks end by themselves; the effects they use go with
    // the test.
    QThreadPool::globalInstance()->waitForDone();
}

// A document manager with one document in front.
class FrontDocumentManager : public VLNullDocumentManager
{
public:
    // The document is only borrowed; the test releases it through the factory. Null stands for no
    // document in front.
    explicit FrontDocumentManager(KTDocumentInterface* front) : m_front(front) {}
    KTDocumentInterface* GetCurrentDocument() override { return m_front; }

private:
    KTDocumentInterface* m_front;
};

// The edit dialog's previews show the picture of the document in front, the
// unstyled one and the styled one alike; with no document in front they
// show the default picture, as a plain preview does.
TEST_F(StyleDialogsTest, EditDialogPreviewsThePictureOfTheFrontDocument)
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    VLTest::StopBlendingThenResize(document, QSize(160, 120));
    VLImageRGBA32 green(160, 120);
    // Opaque green, the same value as qRgb(0, 255, 0), which the previews are compared with below.
    green.Fill(0xff00ff00);
    document->InsertLayerWithImage(QStringLiteral("Layer"), green, QPoint(0, 0), 0, 1.0, 1);
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);

    // What a preview of the dialog's size shows of the default picture.
    KTBatchPreview plain;
    plain.resize(280, 280);
    plain.UpdatePreview();
    // The preview is made in the background. qWaitFor keeps the event loop running while it polls,
    // so the result can be delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plain.IsBusy(); }, VLTest::Scaled(20000)));
    ASSERT_TRUE(plain.GetShownImage());
    // The default picture's colour is measured here instead of written down, so the test still
    // holds if that picture changes.
    const QRgb placeholder = plain.GetShownImage()->pixel(plain.GetShownImage()->rect().center());

    // Returns the centre pixels of the unstyled and the styled preview, in that order. A missing
    // preview shortens the list and an empty image gives 0, so either makes the comparison fail.
    // Expectations are used because googletest's ASSERT macros need a function returning void.
    const auto centres = [](KTStyleEditDialog& dialog) {
        QList<QRgb> shown;
        for (const char* name : {"m_pCleanPreview", "m_pStyledPreview"}) {
            auto* preview = dialog.findChild<KTBatchPreview*>(QLatin1String(name));
            EXPECT_NE(preview, nullptr) << name;
            if (!preview)
                continue;
            preview->resize(280, 280);
            preview->UpdatePreview();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->IsBusy(); }, VLTest::Scaled(20000))) << name;
            const QSharedPointer<QImage> image = preview->GetShownImage();
            shown << (image && !image->isNull() ? image->pixel(image->rect().center()) : QRgb(0));
        }
        return shown;
    };
    {
        // Declared before the dialog, so it is destroyed after it and the dialog has its manager
        // for its whole life.
        FrontDocumentManager manager(document);
        KTStyleEditDialog dialog(nullptr);
        EXPECT_EQ(centres(dialog), (QList<QRgb>{qRgb(0, 255, 0), qRgb(0, 255, 0)}));
    }
    {
        FrontDocumentManager manager(nullptr);
        KTStyleEditDialog dialog(nullptr);
        EXPECT_EQ(centres(dialog), (QList<QRgb>{placeholder, placeholder}));
    }
    // Preview tasks may still be reading the document, so the pool has to be empty before it is
    // released.
    QThreadPool::globalInstance()->waitForDone();
    KTDocumentFactory::Instance()->Release(document);
    KTDocumentFactory::ReleaseInstance();
}

TEST(StyleProxyDelegate, CheckBoxClicksToggleAndAnnounce)
{
    QStandardItemModel model;
    auto* item = new QStandardItem(QStringLiteral("Effect"));
    item->setCheckable(true);
    item->setCheckState(Qt::Checked);
    model.appendRow(item);
    KTStyleProxyDelegate delegate;
    QSignalSpy about(&delegate, &KTStyleProxyDelegate::AboutToChange);

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 24);
    // Without this feature the style reports no rectangle for the check box, and the clicks would
    // have no target.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The position is asked from the current style, so the test doesn't depend on how that style
    // lays out a row.
    const QRect check = QApplication::style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option);
    // Sends one mouse event to the delegate and returns whether it was handled. The cast to the
    // base class is needed because editorEvent is public there but protected in Qt's own
    // delegates.
    const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent event(type, at, button, button, Qt::NoModifier);
        return static_cast<QAbstractItemDelegate&>(delegate).editorEvent(&event, &model, option, model.index(0, 0));
    };
    const QModelIndex index = model.index(0, 0);
    // A double click: press, then double click, each toggling.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, check.center()));
    EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(send(QEvent::MouseButtonDblClick, check.center()));
    EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(about.count(), 2);

    // Inside the row but away from the check box, so the delegate leaves the event to others.
    EXPECT_FALSE(send(QEvent::MouseButtonPress, QPoint(150, 12)));
    EXPECT_FALSE(send(QEvent::MouseButtonPress, check.center(), Qt::RightButton));
    // The toggle happens on the press. Acting on the release as well would undo it with every
    // click.
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, check.center()));
    EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Events that were not handled don't announce a change either.
    EXPECT_EQ(about.count(), 2);
}

} // namespace
