#pragma once

// Pieces the style dialogs' forms share.

class KTCommonComboBox;
class QDialogButtonBox;
class QGridLayout;
class QString;
class QWidget;

namespace KTStyleDialogForms {

// Item data role of the identifiers in the forms' combo boxes.
constexpr int IdentifierRole = 257;

// OK and Cancel after an expanding 40 x 20 spacer, in a row of `grid` that
// spans `columns` columns.
QDialogButtonBox* AddButtonBox(QWidget* content, QGridLayout* grid, int row, int columns);
// One item per group of the style store, in its order (nothing without one).
void FillGroups(KTCommonComboBox* groups);
// The item whose identifier is exactly `uid` made current; none (-1) when no
// item matches.
void SelectByIdentifier(KTCommonComboBox* combo, const QString& uid);

} // namespace KTStyleDialogForms
