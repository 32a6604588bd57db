#pragma once

// The names of the batch outputs: three naming parts (prefix, name, suffix),
// each edited by a KTNamingTemplate (original name, number, date, time,
// custom text or nothing), with a separator between prefix and name and
// another between name and suffix, and an example line with the format's
// extension. A separator not in the list selects nothing and reads empty.

#include "KTBatchOutput.h"
#include "KTDialog.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QSpinBox;
class KTCommonComboBox;

class KTNamingTemplate : public QWidget
{
    Q_OBJECT

public:
    explicit KTNamingTemplate(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTNamingTemplate() override;

    int GetType() const;
    int GetStartNumber() const;
    int GetDigitsCount() const;
    QString GetCustomString() const;
    void SetType(int type);
    void SetStartNumber(int number);
    void SetDigitsCount(int count);
    void SetCustomString(const QString& text);

    // Counts the number rows whatever the template, so the three editors
    // keep one size.
    QSize sizeHint() const override;

signals:
    void DataChanged();

private slots:
    void OnTypeChanged(int type);
    void OnCustomTextChanged(const QString& text);
    void OnNumberChanged(int value);
    void OnDigitsChanged(int value);

private:
    KTCommonComboBox* m_pType = nullptr;
    QLabel* m_pStartLabel = nullptr;
    QSpinBox* m_pStartSpin = nullptr;
    QLabel* m_pDigitsLabel = nullptr;
    QSpinBox* m_pDigitsSpin = nullptr;
    QLineEdit* m_pCustomEdit = nullptr;
    class QGridLayout* m_outer = nullptr;
    class QGridLayout* m_inner = nullptr;
};

class KTFileNamingDialogPrivate;

class KTFileNamingDialog : public KTDialog
{
    Q_OBJECT

public:
    using NamingPart = KTBatchOutputSettings::NamingPart;
    using NamingTemplate = KTBatchOutputSettings::NamingTemplate;

    explicit KTFileNamingDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTFileNamingDialog() override;

    // A part outside the three reads as Empty, 0, 1 and an empty text, and
    // takes nothing.
    NamingTemplate GetType(NamingPart part) const;
    void SetType(NamingPart part, NamingTemplate type);
    int GetStartNumber(NamingPart part) const;
    void SetStartNumber(NamingPart part, int number);
    int GetDigitsCount(NamingPart part) const;
    void SetDigitsCount(NamingPart part, int count);
    QString GetCustomString(NamingPart part) const;
    void SetCustomString(NamingPart part, const QString& text);

    QString GetPrefixSeparator() const;
    QString GetSuffixSeparator() const;
    void SetPrefixSeparator(const QString& separator);
    void SetSuffixSeparator(const QString& separator);

    // The extension of the example, shown from its next refresh on.
    void SetFormat(const QString& format);

    static QString GetString(NamingTemplate type);

private slots:
    void OnTemplateChanged();
    void OnSeparatorChanged(int index);

private:
    KTNamingTemplate* GetTemplate(NamingPart part) const;
    QString GetPartExample(NamingPart part) const;
    void UpdateExample();

    KTFileNamingDialogPrivate* d;
};
