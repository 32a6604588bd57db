/*
 * Builds the welcome page: large action buttons, preset buttons for new files and a grid of recent
 * files. Clicks leave the widget as signals. UpdateRecentFiles decides which files are shown,
 * fills the model and then calls UpdateRecentGrid, which also runs on each resize of the recent
 * area and derives columns and rows from its width. Finished icons arrive one by one, and a short
 * timer gathers them into one repaint of the table.
 */
#include "WelcomeScreenWidget.h"

#include "VLCustomToolButton.h"
#include "VLFlowLayout.h"
#include "VLRecentManager.h"
#include "VLRecentsDelegate.h"
#include "VLRecentsIconManager.h"
#include "VLRecentsModel.h"
#include "VLUrlOpener.h"

#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTableView>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// One button as data. The title is a translation key looked up when the button is made, the
// subtitle is shown untranslated and may be null for the main buttons, and the signal is the one a
// click emits.
struct ButtonEntry
{
    const char* title;
    const char* subtitle;
    const char* icon;
    void (WelcomeScreenWidget::*signal)();
};

// The number of entries is repeated in the makeButtons call in the constructor; change both
// together, or a button is missing or the loop reads past the array.
const ButtonEntry kMainButtons[] = {
    {QT_TRANSLATE_NOOP("WelcomeScreenWidget", "Create New File"), nullptr, "theme:welcome_new_file.png",
     &WelcomeScreenWidget::NewFile},
    {QT_TRANSLATE_NOOP("WelcomeScreenWidget", "Open File"), nullptr, "theme:welcome_open.png",
     &WelcomeScreenWidget::OpenFile},
    {QT_TRANSLATE_NOOP("WelcomeScreenWidget", "Batch Processing"), nullptr, "theme:welcome_batch.png",
     &WelcomeScreenWidget::Batch},
};

// Its entry count is also passed by hand to makeButtons.
const ButtonEntry kPresetButtons[] = {
    {QT_TRANSLATE_NOOP("WelcomeScreenWidget", "Photo 7:5"), "2100x1500 px", "theme:preset_photo_landscape.png",
     &WelcomeScreenWidget::PhotoClicked},
    {QT_TRANSLATE_NOOP("WelcomeScreenWidget", "Digital Painting"), "2560x1440 px", "theme:preset_art_landscape.png",
     &WelcomeScreenWidget::DigitalPaintingClicked},
    {QT_TRANSLATE_NOOP("WelcomeScreenWidget", "Landscape A4"), "297x210 mm", "theme:preset_print_landscape.png",
     &WelcomeScreenWidget::LandscapeClicked},
    {QT_TRANSLATE_NOOP("WelcomeScreenWidget", "Product Design"), "1920x1080 px",
     "theme:preset_graphics_landscape.png", &WelcomeScreenWidget::ProductDesignClicked},
    {QT_TRANSLATE_NOOP("WelcomeScreenWidget", "Desktop 4K"), "3840x2160 px", "theme:preset_web_landscape.png",
     &WelcomeScreenWidget::DesktopClicked},
    {QT_TRANSLATE_NOOP("WelcomeScreenWidget", "DCI 4K"), "4096x2160 px", "theme:preset_film_landscape.png",
     &WelcomeScreenWidget::DCIClicked},
};

// The context must equal the one in the QT_TRANSLATE_NOOP marks above, or the lookup finds nothing
// and the English text shows.
QString WsTr(const char* text)
{
    return QCoreApplication::translate("WelcomeScreenWidget", text);
}

QFont LabelFont(const QString& family, int points, int weight = QFont::Normal)
{
    QFont font(family, points);
    font.setWeight(weight);
    return font;
}

} // namespace

WelcomeScreenWidget::WelcomeScreenWidget(QWidget* parent) : QWidget(parent)
{
    // Without this attribute a QWidget subclass does not paint the background that a style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(QStringLiteral("WelcomeScreenWidget"));
    setMinimumSize(528, 0);

    auto* outer = new QGridLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    // The page sits in the middle cell of a three by three grid with spacers around it. The bottom
    // spacer is the expanding one, so spare height gathers below and the content stays at the top.
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 1);
    outer->addItem(new QSpacerItem(47, 20, QSizePolicy::Preferred, QSizePolicy::Minimum), 1, 0);
    outer->addItem(new QSpacerItem(46, 20, QSizePolicy::Preferred, QSizePolicy::Minimum), 1, 2);
    outer->addItem(new QSpacerItem(20, 24, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    m_container = new QWidget(this);
    m_container->setMinimumWidth(528);
    // On a wide window the content stops growing here and the side spacers take the rest.
    m_container->setMaximumWidth(1110);
    outer->addWidget(m_container, 1, 1);
    auto* containerGrid = new QGridLayout(m_container);
    containerGrid->setSpacing(0);
    containerGrid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    containerGrid->addLayout(column, 0, 0);

    auto* title = new QLabel(WsTr("Welcome to Velmora!"), m_container);
    title->setObjectName(QStringLiteral("label1"));
    title->setFont(LabelFont(QStringLiteral("Montserrat SemiBold"), 24, 75));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Minimum));
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Minimum));

    auto* quickRow = new QHBoxLayout;
    quickRow->setSpacing(0);
    auto* quickLabel = new QLabel(WsTr("Quick launch of a new file"), m_container);
    quickLabel->setObjectName(QStringLiteral("label2"));
    QFont sectionFont = LabelFont(font().family(), 16, 75);
    sectionFont.setKerning(false);
    quickLabel->setFont(sectionFont);
    m_pTemplates = new QPushButton(WsTr("All Templates"), m_container);
    m_pTemplates->setObjectName(QStringLiteral("WSPUSHBUTTON"));
    m_pTemplates->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pTemplates->setMinimumSize(168, 33);
    m_pTemplates->setFont(LabelFont(QStringLiteral("Segoe UI"), 14));
    quickRow->addWidget(quickLabel);
    quickRow->addWidget(m_pTemplates);
    column->addLayout(quickRow);
    column->addItem(new QSpacerItem(20, 35, QSizePolicy::Minimum, QSizePolicy::Minimum));
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Minimum));

    auto* recentRow = new QHBoxLayout;
    recentRow->setSpacing(0);
    auto* recentLabel = new QLabel(WsTr("Recent Files"), m_container);
    recentLabel->setObjectName(QStringLiteral("label2"));
    recentLabel->setMinimumHeight(39);
    recentLabel->setFont(sectionFont);
    m_pShowMore = new QPushButton(WsTr("Show More"), m_container);
    m_pShowMore->setObjectName(QStringLiteral("WSPUSHBUTTON"));
    m_pShowMore->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pShowMore->setMinimumSize(168, 39);
    m_pShowMore->setFont(LabelFont(QStringLiteral("Segoe UI"), 14));
    recentRow->addWidget(recentLabel);
    recentRow->addWidget(m_pShowMore);
    column->addLayout(recentRow);
    column->addItem(new QSpacerItem(20, 35, QSizePolicy::Minimum, QSizePolicy::Minimum));

    m_pRecentWidget = new QWidget(m_container);
    m_pRecentWidget->setObjectName(QStringLiteral("WelcomeScreenRecentWidget"));
    column->addWidget(m_pRecentWidget);
    m_pRecentTempWidget = new QLabel(WsTr("Your recent files will be displayed here..."), m_container);
    m_pRecentTempWidget->setObjectName(QStringLiteral("RecentTempWidget"));
    m_pRecentTempWidget->setFixedHeight(148);
    m_pRecentTempWidget->setAlignment(Qt::AlignCenter);
    column->addWidget(m_pRecentTempWidget);

    // The buttons, in flow layouts at places 2 and 6 of the column.
    auto makeButtons = [this](const ButtonEntry* entries, int count, bool main) {
        // Made without a parent; insertLayout below hands the layout to the column, which then
        // owns it.
        auto* flow = new VLFlowLayout(0, 20, 20);
        for (int i = 0; i < count; ++i) {
            const ButtonEntry& entry = entries[i];
            auto* button = main ? new VLCustomToolButton(this, 6, 15, 6, 20) : new VLCustomToolButton(this, 6, 20, 6, 14);
            // A clicked button stays checked until it is clicked again or UncheckButtons clears
            // it.
            button->setCheckable(true);
            button->SetTitle(WsTr(entry.title));
            button->SetPicture(QPixmap(QString::fromLatin1(entry.icon)));
            button->SetSpacingAfterIcon(20);
            if (main) {
                button->setObjectName(QStringLiteral("MainToolButton"));
                button->setMinimumSize(356, 148);
                button->SetSubtitleVisible(false);
                button->SetTitleObjectName(QStringLiteral("TitleLabelMainButton"));
            } else {
                button->setMinimumSize(168, 148);
                button->SetSubtitle(QString::fromLatin1(entry.subtitle));
                button->SetSpacingAfterTitle(2);
            }
            // Joins the click directly to the widget's own signal from the table, so a new button
            // needs an entry and no slot.
            connect(button, &QToolButton::clicked, this, entry.signal);
            flow->addWidget(button);
            m_buttons.append(button);
        }
        return flow;
    };
    // Goes in before the presets, because the index 6 below counts this row. The column then reads
    // title, spacer, main buttons, spacer, quick launch row, spacer, and the presets follow at
    // place 6. In the reverse order the presets would land one place further down, right above the
    // recent files row.
    column->insertLayout(2, makeButtons(kMainButtons, 3, true));
    column->insertLayout(6, makeButtons(kPresetButtons, 6, false));
    m_container->setObjectName(QStringLiteral("WelcomeScreenWidgetContainer"));

    auto* recentLayout = new QVBoxLayout(m_pRecentWidget);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    recentLayout->setSpacing(0);
    m_model = new VLRecentsModel(this);
    m_table = new QTableView(m_pRecentWidget);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new VLRecentsDelegate(this));
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table does not scroll by bars: UpdateRecentGrid makes it as tall as all its rows.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setMouseTracking(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::StrongFocus);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    recentLayout->addWidget(m_table);
    m_pRecentWidget->hide();
    // The columns depend on this widget's width, so its resize events are watched in eventFilter.
    m_pRecentWidget->installEventFilter(this);

    connect(m_model, &VLRecentsModel::rightClick, this, &WelcomeScreenWidget::OnRecentsModelRightClick);
    // The grid can have more cells than files: 7 files in 3 columns make 9 cells. A click on a
    // cell without a path emits nothing.
    connect(m_model, &VLRecentsModel::leftClick, this, [this](const QModelIndex& index) {
        if (const QString* path = VLRecentsModel::PathOf(index))
            emit RecentFile(*path);
    });
    connect(m_pTemplates, &QPushButton::clicked, this, &WelcomeScreenWidget::TemplatesClicked);
    connect(m_pShowMore, &QPushButton::clicked, this, [this] {
        // Lifts the limit to the value that UpdateRecentFiles also takes as the sign that the list
        // is already expanded, so the button hides after this. Change the number in both places.
        m_limit = 36;
        UpdateRecentFiles();
    });
    connect(VLRecentsIconManager::GetInstance(), &VLRecentsIconManager::RecentIconReady, this,
            &WelcomeScreenWidget::OnRecentIconReady);
}

WelcomeScreenWidget::~WelcomeScreenWidget() = default;

// Tells the container's minimum, without the spacers at its sides.
int WelcomeScreenWidget::GetMinimumWidth() const
{
    return m_container->minimumWidth();
}

void WelcomeScreenWidget::UncheckButtons()
{
    for (VLCustomToolButton* button : qAsConst(m_buttons))
        button->setChecked(false);
}

// Call this whenever the stored lists may have changed. Favorites come before recents, and m_limit
// then cuts the joined list, so favorites fill the places first. Without a recent manager the list
// is empty and the placeholder shows.
void WelcomeScreenWidget::UpdateRecentFiles()
{
    // The numbers are raised to at least 0 below because mid() takes a length of -1 as "everything
    // to the end": a stored -1 would show the whole list instead of none of it.
    QStringList files;
    // The stored lists may be longer than the numbers the user asked to
    // see, which bound this page as they bound File > Open recent.
    if (VLRecentManager* recent = VLRecentManager::GetInstance())
        files = recent->GetFavorites().mid(0, qMax(0, recent->GetFavoritesNumber())) +
                recent->GetRecents().mid(0, qMax(0, recent->GetRecentsNumber()));
    if (!files.isEmpty()) {
        // Set before the widget is shown, since showing it can deliver a resize, and the grid is
        // worked out from this count.
        m_shownCount = qMin(m_limit, files.size());
        m_pRecentTempWidget->hide();
        m_pRecentWidget->show();
        m_model->SetFiles(files.mid(0, m_shownCount));
        // Called directly because a different number of files at the same width causes no resize
        // event.
        UpdateRecentGrid(m_pRecentWidget->width());
    } else {
        m_model->Clear();
        // The model forgot its grid: a refill of the same size lays it out
        // again.
        m_columns = -1;
        m_rows = -1;
        m_pRecentWidget->hide();
        m_pRecentTempWidget->show();
    }
    // Offered while files are held back and the limit is not yet 36. With 50 files and the limit
    // at 36, 14 stay hidden and the button is gone all the same.
    m_pShowMore->setVisible(m_shownCount < files.size() && m_limit != 36);
}

// Lays the files out in cells of 184 by 168 pixels. At a width of 600 with 7 files, 600 / 184
// gives 3 columns, 7 / 3 gives 2 full rows and the remainder adds a third, so the table becomes
// 504 pixels high.
void WelcomeScreenWidget::UpdateRecentGrid(int width)
{
    const int columns = width / 184;
    // Narrower than one cell: the last grid stays, and the division below is kept from a zero
    // divisor.
    if (columns == 0)
        return;
    const int rows = m_shownCount / columns + (m_shownCount % columns ? 1 : 0);
    // While a window is dragged most widths give the same grid, and the table is then left alone.
    // UpdateRecentFiles sets both fields to -1 after clearing the model to get past this test.
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    m_model->SetGrid(columns, rows);
    m_table->setFixedHeight(rows * 168);
    m_table->setMinimumWidth(width);
    // The sizes come after SetGrid because a header ignores a size for a section the model does
    // not have yet.
    for (int c = 0; c < columns; ++c)
        m_table->setColumnWidth(c, 184);
    for (int r = 0; r < rows; ++r)
        m_table->setRowHeight(r, 168);
}

bool WelcomeScreenWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pRecentWidget && event->type() == QEvent::Resize)
        UpdateRecentGrid(static_cast<QResizeEvent*>(event)->size().width());
    // False lets the watched widget handle its resize as usual; true would swallow the event.
    return false;
}

// The name passed in is not used: the whole list is read again from the manager.
void WelcomeScreenWidget::OnRemoveRecentButton(QString)
{
    UpdateRecentFiles();
}

QUrl WelcomeScreenWidget::FolderUrl(const QString& path)
{
    const QUrl file = QUrl::fromLocalFile(QDir::toNativeSeparators(path));
    return QUrl(file.toString(QUrl::RemoveFilename));
}

// The menu is a child of this widget, and the caller disposes of it after use. Both actions hold
// their own copy of the path, so they do not depend on the model's string, which may go when the
// list is refilled.
QMenu* WelcomeScreenWidget::CreateRecentMenu(const QString& path)
{
    auto* menu = new QMenu(this);
    QAction* remove = menu->addAction(WsTr("Remove from recents"));
    menu->addSeparator();
    QAction* show = menu->addAction(WsTr("Show in folder"));
    connect(remove, &QAction::triggered, this, [path] {
        if (VLRecentManager* recent = VLRecentManager::GetInstance())
            recent->RemoveFromRecent(path);
    });
    connect(show, &QAction::triggered, this, [path] { VLUrlOpener::Open(FolderUrl(path)); });
    return menu;
}

void WelcomeScreenWidget::OnRecentsModelRightClick(QModelIndex index)
{
    const QString* path = VLRecentsModel::PathOf(index);
    // A cell without a file gets no menu.
    if (!path)
        return;
    QMenu* menu = CreateRecentMenu(*path);
    menu->exec(QCursor::pos());
    // Without this, each right click would leave one more menu alive until the widget itself is
    // destroyed.
    menu->deleteLater();
}

// The first finished icon starts the timer, and those that follow within its 100 ms find it
// running and add nothing, so ten icons in a burst cost one repaint. An m_timer of -1 means that
// none is running.
void WelcomeScreenWidget::OnRecentIconReady(QString fileName)
{
    if (!fileName.isEmpty() && m_timer == -1)
        m_timer = startTimer(100, Qt::CoarseTimer);
}

void WelcomeScreenWidget::timerEvent(QTimerEvent* event)
{
    // Timers that are not the icon timer belong to the base class.
    if (event->timerId() != m_timer) {
        QWidget::timerEvent(event);
        return;
    }
    if (m_table && m_table->viewport()) {
        m_table->viewport()->update();
        ++m_repaints;
    }
    // Qt timers repeat, so this one is stopped after its first tick. Resetting the id lets the
    // next finished icon start a new one; with the old id left in place OnRecentIconReady would
    // start no more.
    killTimer(m_timer);
    m_timer = -1;
}
