#pragma once

// A batch: a named set of input files and folders, a layer style applied to
// each image and the output settings. The document owns its three parts,
// tracks unsaved changes (0 clean, 1 changed: any change of the settings or
// of the input rows raises it once) and has one text form, the "batch" XML
// document that files hold and the batch program receives.

#include <QObject>
#include <QString>

class KTBatchInputModel;
class KTBatchOutputSettings;
class KTStyle;
class QModelIndex;

class KTBatchDocument : public QObject
{
    Q_OBJECT

public:
    explicit KTBatchDocument(QObject* parent = nullptr);
    ~KTBatchDocument() override;

    KTBatchInputModel* GetInputModel() const;
    KTStyle* GetStyle() const;
    KTBatchOutputSettings* GetOutputSettings() const;

    QString GetDocumentName() const;
    void SetDocumentName(const QString& name);
    QString GetFileName() const;
    void SetFileName(const QString& fileName);
    QString GetGroupFilter() const;
    void SetGroupFilter(const QString& filter);

    int ModificationState() const;
    void SetModificationState(int state);

    // Copies the effects of `style` in place of the document's own; marks
    // nothing (the caller decides whether that is a change).
    void SetStyle(KTStyle& style);

    // The text form. With a log, input entries whose path is missing or was
    // written already are left out; a QTextBrowser log also shows warnings.
    QString Serialize(QObject* log) const;
    // False, with the document unchanged, for text that is not a well-formed
    // "batch" document (or nests deeper than kMaxDepth elements).
    bool Deserialize(const QString& text);

    // Deeper element nesting is refused before the document is parsed.
    static constexpr int kMaxDepth = 2048;

    // The entries are read in the streaming pass over the text. For tests and
    // the fuzz target: read them through the DOM instead, as every text is
    // read where the two readings could differ, to compare the two.
    static void SetEntriesThroughDom(bool dom);

signals:
    void DocumentNameChanged(const QString& name);
    // A text was read into the document (a successful Deserialize): views
    // show its style and settings again.
    void DocumentRead();
    void ModificationStateChanged(int state);

private slots:
    void IncrementModificationState();
    void OnInputDataChanged(const QModelIndex&, const QModelIndex&);
    void OnInputRowsRemoved(const QModelIndex&, int, int);
    void OnInputRowsInserted(const QModelIndex&, int, int);

private:
    KTBatchInputModel* m_inputModel;
    QString m_documentName;
    QString m_fileName;
    KTStyle* m_style;
    QString m_groupFilter;
    KTBatchOutputSettings* m_outputSettings;
    int m_modificationState;
};
