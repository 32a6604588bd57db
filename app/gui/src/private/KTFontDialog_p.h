/*
 * Keeps the widgets of the font dialog: combo boxes for family and size, tool buttons for bold,
 * italic and underline, and a button box.
 */
#pragma once

// The form "FontDialog" of the font dialog.

class KTCommonComboBox;
class KTFontDialog;
class QDialogButtonBox;
class QToolButton;

class KTFontDialogPrivate
{
public:
    explicit KTFontDialogPrivate(KTFontDialog* dialog);

    KTFontDialog* q;
    KTCommonComboBox* m_pFontFamily = nullptr;
    QToolButton* m_pBold = nullptr;
    QToolButton* m_pItalic = nullptr;
    QToolButton* m_pUnderline = nullptr;
    KTCommonComboBox* m_pFontSize = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
};
