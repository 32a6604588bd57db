/*
 * A fixed-size picker with two tabs: a list of pattern images, and a tiled preview of the selected
 * one with an X and Y offset. Items are image files; an image handed over in memory is first
 * written to a temporary folder. A selection goes from the pattern view to ItemSelectedSlot, which
 * loads the image, sets the offset ranges and redraws the preview. The spin boxes hold the offset,
 * so typing, SetPatternOffset and dragging the preview all work through them, and GetPattern reads
 * them to build the shifted tile.
 */
#include "PatternSelectWidget.h"

#include "KTColorWidget.h"
#include "KTTitleBar.h"
#include "PatternView_p.h"
#include "VLApplication.h"

#include <VLDiagnostics.h>
#include <VLPixelRatioRound.h>

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>

// Plain pointers to widgets that belong to their Qt parents; deleting this struct deletes no
// widget.
struct PatternSelectWidgetForm
{
    QTabWidget* m_pTabWidget = nullptr;
    QWidget* m_pViewTab = nullptr;
    PatternViewPrivate* m_pPatternView = nullptr;
    QWidget* m_pOffsetTab = nullptr;
    KTColorWidget* m_pPictureLbl = nullptr;
    QSpinBox* m_pXOffsetSpn = nullptr;
    QSpinBox* m_pYOffsetSpn = nullptr;
};

namespace {

QString PatternTr(const char* text)
{
    // A free function has no tr(), so the translation context is given by hand and must match the
    // one used in the translation files.
    return QCoreApplication::translate("PatternSelectWidget", text);
}

QSpinBox* OffsetSpin(QWidget* tab, const char* name, const char* toolTip)
{
    auto* spin = new QSpinBox(tab);
    spin->setObjectName(QLatin1String(name));
    spin->setToolTip(PatternTr(toolTip));
    // Disabled and limited to 0 until ItemSelectedSlot has loaded a pattern. The event filter also
    // takes the enabled state as the sign that there is something to drag.
    spin->setEnabled(false);
    spin->setRange(0, 0);
    spin->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return spin;
}

QLabel* OffsetLabel(QWidget* tab, const char* name, const char* text)
{
    auto* label = new QLabel(PatternTr(text), tab);
    label->setObjectName(QLatin1String(name));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return label;
}

void BuildPatternForm(QWidget* content, PatternSelectWidgetForm& f)
{
    // A name already given to the content is kept.
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("PatternSelectWidget"));
    content->setWindowTitle(PatternTr("Form"));
    content->setMinimumSize(310, 250);
    content->setMaximumSize(310, 250);
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 6, 0, 0);
    f.m_pTabWidget = new QTabWidget(content);
    f.m_pTabWidget->setObjectName(QStringLiteral("m_pTabWidget"));
    grid->addWidget(f.m_pTabWidget, 0, 0);

    // Made without a parent: addTab hands the page to the tab widget, which then owns it.
    f.m_pViewTab = new QWidget;
    f.m_pViewTab->setObjectName(QStringLiteral("m_pViewTab"));
    auto* viewGrid = new QGridLayout(f.m_pViewTab);
    viewGrid->setObjectName(QStringLiteral("gridLayout_3"));
    // Keeps the style's own margins except at the top; the offset tab reuses the same values so
    // both pages line up.
    const QMargins margins = viewGrid->contentsMargins();
    viewGrid->setContentsMargins(margins.left(), 20, margins.right(), margins.bottom());
    f.m_pPatternView = new PatternViewPrivate(f.m_pViewTab);
    f.m_pPatternView->setObjectName(QStringLiteral("m_pPatternView"));
    viewGrid->addWidget(f.m_pPatternView, 0, 0);
    f.m_pTabWidget->addTab(f.m_pViewTab, PatternTr("Pattern"));

    f.m_pOffsetTab = new QWidget;
    f.m_pOffsetTab->setObjectName(QStringLiteral("m_pOffsetTab"));
    auto* offsetGrid = new QGridLayout(f.m_pOffsetTab);
    offsetGrid->setObjectName(QStringLiteral("gridLayout_2"));
    offsetGrid->setContentsMargins(margins.left(), 20, margins.right(), margins.bottom());
    f.m_pPictureLbl = new KTColorWidget(f.m_pOffsetTab);
    f.m_pPictureLbl->setObjectName(QStringLiteral("m_pPictureLbl"));
    // Spans three rows, beside the X row, the Y row and the spacer.
    offsetGrid->addWidget(f.m_pPictureLbl, 0, 0, 3, 1);
    offsetGrid->addWidget(OffsetLabel(f.m_pOffsetTab, "label", "X: "), 0, 1);
    f.m_pXOffsetSpn = OffsetSpin(f.m_pOffsetTab, "m_pXOffsetSpn", "Set horizontal pattern offset");
    offsetGrid->addWidget(f.m_pXOffsetSpn, 0, 2);
    offsetGrid->addWidget(OffsetLabel(f.m_pOffsetTab, "label_2", "Y: "), 1, 1);
    f.m_pYOffsetSpn = OffsetSpin(f.m_pOffsetTab, "m_pYOffsetSpn", "Set vertical pattern offset");
    offsetGrid->addWidget(f.m_pYOffsetSpn, 1, 2);
    // Takes up the spare height, which keeps the two spin boxes at the top.
    offsetGrid->addItem(new QSpacerItem(38, 175, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1, 1, 2);
    f.m_pTabWidget->addTab(f.m_pOffsetTab, PatternTr("Offset"));
    f.m_pTabWidget->setCurrentIndex(0);
}

// The remainder of value modulo (maximum + 1), never negative.
int WrapOffset(int value, int maximum)
{
    const int period = maximum + 1;
    // In C++ the remainder takes the sign of the dividend, so a negative one needs a period added.
    // With maximum 7 the period is 8: 9 becomes 1, and -3 becomes -3 + 8 = 5.
    const int wrapped = value % period;
    return wrapped < 0 ? wrapped + period : wrapped;
}

} // namespace

PatternSelectWidget::PatternSelectWidget(QWidget* parent)
    : KTWidget(parent, Qt::Window, false)
    , m_form(new PatternSelectWidgetForm())
{
    if (KTTitleBar* bar = TitleBar())
        bar->hide();
    PatternSelectWidgetForm& f = *m_form;
    BuildPatternForm(Content(), f);
    // Set only once all the form's pointers are filled in, as eventFilter goes through them.
    m_formBuilt = true;
    // The order of these two connections matters: Qt calls slots in the order they were connected,
    // so the offset ranges and the preview are up to date by the time ItemSelected reaches outside
    // listeners.
    connect(f.m_pPatternView, &PatternViewPrivate::ItemSelected, this, &PatternSelectWidget::ItemSelectedSlot);
    connect(f.m_pPatternView, &PatternViewPrivate::ItemSelected, this, &PatternSelectWidget::ItemSelected);
    connect(f.m_pPatternView, &PatternViewPrivate::ItemDoubleClicked, this, &PatternSelectWidget::ItemDoubleClicked);
    f.m_pPictureLbl->installEventFilter(this);
    connect(f.m_pXOffsetSpn, qOverload<int>(&QSpinBox::valueChanged), this, &PatternSelectWidget::OffsetXChanged);
    connect(f.m_pYOffsetSpn, qOverload<int>(&QSpinBox::valueChanged), this, &PatternSelectWidget::OffsetYChanged);
    for (int i = 0; i < VLApplication::GetPatternCount(); ++i) {
        const QString file = VLApplication::GetPatternFile(i);
        // The display name is the part after the last separator; a path without one is shown
        // whole.
        const int slash = file.lastIndexOf(QDir::separator());
        AddItem(file, slash < 0 ? file : file.mid(slash + 1));
    }
    // Connected after the list is filled, so an index from the application finds its items
    // present.
    if (VLApplication* app = VLApplication::GetInstance())
        connect(app, &VLApplication::TexturePatternChanged, f.m_pPatternView,
                qOverload<int>(&PatternViewPrivate::SelectItem));
    // Ties the window to its layout's size hint, so the user can't resize it.
    if (QLayout* own = layout())
        own->setSizeConstraint(QLayout::SetFixedSize);
}

PatternSelectWidget::~PatternSelectWidget()
{
    delete m_form;
    // The images written for the picker go with it.
    delete m_imageFolder;
}

void PatternSelectWidget::AddItem(const QString& file, const QString& name)
{
    m_form->m_pPatternView->AddItem(file, name);
}

// The pattern view takes files, so the image is saved as a PNG and its path is added. On any
// failure the reason is logged and no item appears.
void PatternSelectWidget::AddItem(const QImage& image, const QString& name)
{
    if (!m_imageFolder) {
        // A fresh folder of a random name, made with mode 0700 and never
        // through a link: no other user can read, plant or predict the
        // files in it.
        m_imageFolder = new QTemporaryDir(QDir(QDir::tempPath()).filePath(QStringLiteral("velmora-patterns-XXXXXX")));
        if (!m_imageFolder->isValid()) {
            VL_LOG(QStringLiteral("Cannot make the folder of added patterns: %1").arg(m_imageFolder->errorString()));
            // Back to null, so that the next image tries again and ImageFolder goes on returning
            // an empty string.
            delete m_imageFolder;
            m_imageFolder = nullptr;
            return;
        }
    }
    QTemporaryFile file(QDir(m_imageFolder->path()).filePath(QStringLiteral("XXXXXX.png")));
    // The file must outlive this local object, because the list keeps its path. The failure branch
    // therefore has to remove it by hand.
    file.setAutoRemove(false);
    if (!file.open() || !image.save(&file, "PNG")) {
        VL_LOG(QStringLiteral("Cannot write an added pattern: %1").arg(file.errorString()));
        file.remove();
        return;
    }
    const QString path = file.fileName();
    // Closing writes out buffered data, so the file is complete before the view is given its path.
    file.close();
    AddItem(path, name);
}

QString PatternSelectWidget::ImageFolder() const
{
    return m_imageFolder ? m_imageFolder->path() : QString();
}

void PatternSelectWidget::RemoveItem(const QString& file)
{
    m_form->m_pPatternView->RemoveItem(file);
}

void PatternSelectWidget::RemoveItem(int index)
{
    m_form->m_pPatternView->RemoveItem(index);
}

void PatternSelectWidget::SelectItem(int index)
{
    m_form->m_pPatternView->SelectItem(index);
}

bool PatternSelectWidget::SelectItem(const QString& file)
{
    return m_form->m_pPatternView->SelectItem(file);
}

int PatternSelectWidget::CurrentIndex() const
{
    return m_form->m_pPatternView->CurrentIndex();
}

unsigned int PatternSelectWidget::ItemsCount() const
{
    return static_cast<unsigned int>(m_form->m_pPatternView->ItemsCount());
}

bool PatternSelectWidget::GetItemImage(int index, QImage& image) const
{
    // An index outside the list, such as -1, leaves image untouched. A file that can't be read
    // also returns false, but image has been overwritten with a null one by then.
    if (index < 0 || index >= m_form->m_pPatternView->ItemsCount())
        return false;
    image = VLReadPatternFile(m_form->m_pPatternView->File(index));
    return !image.isNull();
}

// Returns a tile of the pattern's own size with the offset worked in. The brush repeats, so what
// leaves on one side enters on the other: with a width of 8 and an X offset of 3, columns 0 to 2
// show the pattern's columns 5 to 7.
QImage PatternSelectWidget::GetPattern() const
{
    QImage pattern;
    if (!GetItemImage(CurrentIndex(), pattern))
        return QImage();
    QImage result(pattern.size(), pattern.format());
    QBrush tiled(pattern);
    tiled.setTransform(QTransform::fromTranslate(m_form->m_pXOffsetSpn->value(), m_form->m_pYOffsetSpn->value()));
    QPainter painter(&result);
    // The new image's pixels are undefined, and Source mode overwrites them, alpha included,
    // instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(result.rect(), tiled);
    return result;
}

QPoint PatternSelectWidget::PatternOffset() const
{
    return QPoint(m_form->m_pXOffsetSpn->value(), m_form->m_pYOffsetSpn->value());
}

void PatternSelectWidget::SetPatternOffset(const QPoint& offset)
{
    // A spin box clamps to its range, which is 0 to 0 before the first pattern is loaded. Select
    // the item first, then set its offset.
    m_form->m_pXOffsetSpn->setValue(offset.x());
    m_form->m_pYOffsetSpn->setValue(offset.y());
}

void PatternSelectWidget::SetItemSize(const QSize& size)
{
    m_form->m_pPatternView->SetItemSize(size);
}

void PatternSelectWidget::ItemSelectedSlot(int index)
{
    PatternSelectWidgetForm& f = *m_form;
    if (GetItemImage(index, m_currentPattern)) {
        f.m_pXOffsetSpn->setEnabled(true);
        f.m_pYOffsetSpn->setEnabled(true);
        // An offset of a full width would equal 0, so a 64 pixel pattern gets 0 to 63. Lowering
        // the maximum may clamp the old offset and redraw through valueChanged, which is why
        // m_currentPattern is loaded first.
        f.m_pXOffsetSpn->setMaximum(m_currentPattern.width() - 1);
        f.m_pYOffsetSpn->setMaximum(m_currentPattern.height() - 1);
        // Still needed here, since no signal comes when the old offsets fit the new range.
        UpdatePatternPreview();
    } else {
        // Cleared so that the preview goes blank. The spin boxes are only disabled and keep their
        // values.
        m_currentPattern = QImage();
        UpdatePatternPreview();
        f.m_pXOffsetSpn->setEnabled(false);
        f.m_pYOffsetSpn->setEnabled(false);
    }
}

void PatternSelectWidget::OffsetXChanged(int)
{
    UpdatePatternPreview();
}

void PatternSelectWidget::OffsetYChanged(int)
{
    UpdatePatternPreview();
}

void PatternSelectWidget::UpdatePatternPreview()
{
    PatternSelectWidgetForm& f = *m_form;
    if (m_currentPattern.isNull()) {
        f.m_pPictureLbl->SetBackgroundBrush(QBrush());
        return;
    }
    const double ratio = VLPixelRatioRound::GetPixelRatio();
    QImage shown = m_currentPattern;
    if (ratio > 1) {
        // Each pixel is doubled without smoothing and the image is marked as ratio 2, so a 16
        // pixel tile has 32 device pixels that still stand for 16 logical ones.
        shown = shown.scaled(qRound(shown.width() * 2.0), qRound(shown.height() * 2.0), Qt::KeepAspectRatio,
                             Qt::FastTransformation);
        shown.setDevicePixelRatio(2);
    }
    QBrush tiled(shown);
    tiled.setTransform(
        QTransform::fromTranslate(f.m_pXOffsetSpn->value() * ratio, f.m_pYOffsetSpn->value() * ratio));
    f.m_pPictureLbl->SetBackgroundBrush(tiled);
}

bool PatternSelectWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The base widget watches its content from its own constructor on, and
    // building the form sends that content events before the form's
    // widgets exist.
    if (!m_formBuilt)
        return KTWidget::eventFilter(watched, event);
    PatternSelectWidgetForm& f = *m_form;
    if (watched == f.m_pPictureLbl && f.m_pXOffsetSpn->isEnabled()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_lastMousePosition = mouse->pos();
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint delta = mouse->pos() - m_lastMousePosition;
            // Updated on every move, with or without a button, so each delta covers just the step
            // since the last event.
            m_lastMousePosition = mouse->pos();
            if (mouse->buttons() == Qt::LeftButton) {
                {
                    // Blocked so that the two setValue calls don't each redraw the preview; the
                    // single call after this block covers both axes. Other listeners to
                    // valueChanged hear nothing of a drag either.
                    const QSignalBlocker blockX(f.m_pXOffsetSpn);
                    const QSignalBlocker blockY(f.m_pYOffsetSpn);
                    // Dragging past an end wraps instead of stopping: with maximum 15, an offset
                    // of 14 moved by 4 becomes 18 % 16 = 2.
                    if (delta.x() != 0)
                        f.m_pXOffsetSpn->setValue(
                            WrapOffset(f.m_pXOffsetSpn->value() + delta.x(), f.m_pXOffsetSpn->maximum()));
                    if (delta.y() != 0)
                        f.m_pYOffsetSpn->setValue(
                            WrapOffset(f.m_pYOffsetSpn->value() + delta.y(), f.m_pYOffsetSpn->maximum()));
                }
                UpdatePatternPreview();
            }
        }
    }
    // The drag is only observed; the event still goes on to the base class and the preview widget.
    return KTWidget::eventFilter(watched, event);
}

void PatternSelectWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Only hidden, so the selection and offset are still there when it is shown again.
        hide();
        return;
    }
    KTWidget::keyPressEvent(event);
}
