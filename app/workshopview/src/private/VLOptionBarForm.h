#pragma once

// The pieces every tool option bar is built from: one grid row with
// horizontal spacing 2 and no margins, fixed 6 x 20 gaps, 1-pixel raised
// separators, the 40 x 40 picture of the tool and an expanding gap that takes
// the rest of the width.

#include "VLStringHelper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>
#include <QWidget>

namespace VLOptionBarForm {

// Names the bar after its form unless it has a name already, titles it and
// gives it the row.
inline QGridLayout* BeginBar(QWidget* bar, const char* formName, const char* context, const char* title,
                             const QSize& size)
{
    if (bar->objectName().isEmpty())
        bar->setObjectName(QLatin1String(formName));
    bar->setWindowTitle(QCoreApplication::translate(context, title));
    bar->resize(size);
    auto* grid = new QGridLayout(bar);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

inline QSpacerItem* Gap(int height = 20)
{
    return new QSpacerItem(6, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

inline QSpacerItem* ExpandingGap()
{
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

inline QFrame* Separator(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setMinimumSize(1, 0);
    frame->setMaximumSize(1, QWIDGETSIZE_MAX);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// The picture of the tool, showing the screen-density variant of the image.
inline QLabel* Picture(QWidget* parent, const QString& image)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("m_pPicture"));
    label->setFixedSize(40, 40);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(QPixmap(VLStringHelper::DPIAdjustImageName(image)));
    return label;
}

inline QLabel* Caption(QWidget* parent, const char* name, const char* context, const char* text)
{
    auto* label = new QLabel(QCoreApplication::translate(context, text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A 24 x 24 button with an icon and a tool tip.
inline QToolButton* IconButton(QWidget* parent, const char* name, const char* icon, const char* context,
                               const char* toolTip, QIcon::State iconState = QIcon::Off)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    QIcon pictures;
    pictures.addFile(QLatin1String(icon), QSize(), QIcon::Normal, iconState);
    button->setIcon(pictures);
    if (toolTip)
        button->setToolTip(QCoreApplication::translate(context, toolTip));
    return button;
}

// A text button of at least the given width, 24 high, disabled until its
// tool enables it.
inline QToolButton* TextButton(QWidget* parent, const char* name, const char* context, const char* text,
                               const char* toolTip, int minimumWidth)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(minimumWidth, 24);
    button->setMaximumHeight(24);
    button->setText(QCoreApplication::translate(context, text));
    button->setToolTip(QCoreApplication::translate(context, toolTip));
    button->setEnabled(false);
    return button;
}

// An outer grid without spacing holding one row with spacing 2.
inline QHBoxLayout* InnerRow(QGridLayout* grid)
{
    grid->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    grid->addLayout(row, 0, 0);
    return row;
}

// The sample sizes of the colour picker and sampler, by index.
inline void AddSampleSizes(QComboBox* list, const char* context)
{
    for (const char* size : {"Point sample", "3x3 average", "5x5 average", "7x7 average"})
        list->addItem(QCoreApplication::translate(context, size));
    list->setCurrentIndex(0);
}

// Places widgets and gaps along the row, column by column.
class Row
{
public:
    explicit Row(QGridLayout* grid) : m_grid(grid) {}
    Row& operator<<(QWidget* widget)
    {
        m_grid->addWidget(widget, 0, m_column++);
        return *this;
    }
    Row& operator<<(QSpacerItem* gap)
    {
        m_grid->addItem(gap, 0, m_column++);
        return *this;
    }
    void Skip(int columns) { m_column += columns; }

private:
    QGridLayout* m_grid;
    int m_column = 0;
};

} // namespace VLOptionBarForm
