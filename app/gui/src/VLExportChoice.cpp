/*
 * Runs three lists, for resolution, size on disk and file format, on behalf of an owner widget. In
 * the first two, row 0 is "No limits", preset i sits at row i + 1 and the last row is "Custom",
 * which asks for a value and adds it to the shared presets. The owner passes on selections and
 * preset changes; resolutionRow and sizeRow remember the last real choice through both. The
 * attached flags mute the selection handlers while code moves rows itself.
 */
#include "VLExportChoice.h"

#include "KTExportResolutionInputDialog.h"
#include "KTExportSizeInputDialog.h"
#include "KTMessageBox.h"
#include "VLExportSettingsDialog.h"

#include <QCoreApplication>

#include <climits>

namespace {

const char kChoiceContext[] = "ExportSettings";

QString TrChoice(const char* text)
{
    return QCoreApplication::translate(kChoiceContext, text);
}

QString ResolutionText(const QSize& size)
{
    return TrChoice("Conform to %1x%2").arg(size.width()).arg(size.height());
}

// "No limits" and "Custom" carry an invalid size and a 32-bit -1.
const QSize kNoSize(-1, -1);
const QVariant kNoLimit(qint32(-1));

// Mutes a handler for a scope. The former value is put back rather than true, so a guard nested in
// another leaves the handler muted until the outer one ends.
class Detached
{
public:
    explicit Detached(bool* attached) : m_attached(attached), m_was(*attached) { *attached = false; }
    ~Detached() { *m_attached = m_was; }

private:
    bool* m_attached;
    bool m_was;
};

// Unlike Detached, ends with false whatever the flag held before, so it does not nest.
class Flag
{
public:
    explicit Flag(bool* flag) : m_flag(flag) { *flag = true; }
    ~Flag() { *m_flag = false; }

private:
    bool* m_flag;
};

} // namespace

VLExportChoice::VLExportChoice(QWidget* owner, Twin kind) : q(owner), twin(kind) {}

void VLExportChoice::FillSizes()
{
    m_pExportSize->addItem(TrChoice("No limits"), kNoLimit);
    for (qint64 bytes : KTExportSizes::GetList())
        m_pExportSize->addItem(VLExportSettingsDialog::FormatSizeOnDisk(bytes), QVariant(qlonglong(bytes)));
    // Adding to an empty QComboBox selects its first entry, so this starts at 0, "No limits".
    sizeRow = m_pExportSize->currentIndex();
    m_pExportSize->addItem(TrChoice("Custom"), kNoLimit);
}

void VLExportChoice::FillResolutions()
{
    m_pExportResolution->addItem(TrChoice("No limits"), kNoSize);
    for (const QSize& size : KTExportResolutions::GetList())
        m_pExportResolution->addItem(ResolutionText(size), size);
    resolutionRow = m_pExportResolution->currentIndex();
    m_pExportResolution->addItem(TrChoice("Custom"), kNoSize);
}

void VLExportChoice::FillFormats()
{
    // Left untranslated because IsLosslessFormat compares the shown text.
    for (const char* format : {"JPG", "PNG", "BMP"})
        m_pExportFileFormat->addItem(QString::fromLatin1(format), QString::fromLatin1(format));
}

// Skips row 0 and the last row, which hold no preset: with 5 entries, rows 1 to 3 are searched.
// The answer is a row, not a preset index.
int VLExportChoice::FindResolution(const QSize& size) const
{
    for (int row = 1; row < m_pExportResolution->count() - 1; ++row) {
        if (m_pExportResolution->itemData(row).toSize() == size)
            return row;
    }
    return -1;
}

int VLExportChoice::FindSize(qint64 bytes) const
{
    for (int row = 1; row < m_pExportSize->count() - 1; ++row) {
        if (m_pExportSize->itemData(row).toLongLong() == bytes)
            return row;
    }
    return -1;
}

QSize VLExportChoice::CurrentSize() const
{
    return m_pExportResolution->currentData().toSize();
}

int VLExportChoice::CurrentLimit() const
{
    const qint64 bytes = m_pExportSize->currentData().toLongLong();
    // Sizes are 64-bit but the limit is an int: 3221225472 bytes (3 GB) becomes 2147483647, while
    // the -1 of "No limits" passes unchanged.
    return int(qBound<qint64>(INT_MIN, bytes, INT_MAX));
}

QString VLExportChoice::CurrentFormat() const
{
    return m_pExportFileFormat->currentText();
}

bool VLExportChoice::IsLosslessFormat() const
{
    const QString format = CurrentFormat();
    return format == QLatin1String("PNG") || format == QLatin1String("BMP");
}

bool VLExportChoice::CustomChosen(KTCommonComboBox* list, int* row, const std::function<bool(int*)>& ask)
{
    // ask runs the input dialog and, when it is accepted with a new value,
    // adds the preset and answers true with its index; otherwise the list
    // goes back to the remembered row.
    int index = -1;
    if (!ask(&index)) {
        list->setCurrentIndex(*row);
        return false;
    }
    // Turns the preset index into its row, so preset 2 selects row 3. The guards inside ask have
    // ended by now, so the selection handler can record the row as for an ordinary choice.
    list->setCurrentIndex(index + 1);
    if (twin == DialogTwin) {
        *row = list->currentIndex();
        if (customAdded)
            customAdded();
    }
    return true;
}

void VLExportChoice::ResolutionChosen(int row)
{
    if (!resolutionAttached)
        return;
    if (row != m_pExportResolution->count() - 1) {
        resolutionRow = row;
        return;
    }
    CustomChosen(m_pExportResolution, &resolutionRow, [this](int* index) {
        KTExportResolutionInputDialog input(q);
        input.setWindowTitle(TrChoice("Add dimensions"));
        if (input.Exec(true) != 1)
            return false;
        const QSize size = input.GetResolution();
        if (FindResolution(size) != -1) {
            KTMessageBox::Warning(q, TrChoice("Velmora"),
                                  TrChoice("Dimensions '%1' already exist.")
                                      .arg(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())),
                                  KTMessageBox::Ok, KTMessageBox::Ok);
            return false;
        }
        // Adding the preset pushes "Custom", the selected row, one further down. With the handler
        // attached, that move would look like a new choice of the last row and ask for a value
        // again.
        const Detached detached(&resolutionAttached);
        const Flag adding(&addingCustom);
        *index = KTExportResolutions::Add(size);
        return true;
    });
}

void VLExportChoice::SizeChosen(int row)
{
    // A lossless format forces row 0, which must not overwrite sizeRow. If sizeRow is 3 when PNG
    // is chosen, it stays 3, and outside the dialog kind FormatChosen selects row 3 again on
    // return to JPG.
    if (!sizeAttached || IsLosslessFormat())
        return;
    if (row != m_pExportSize->count() - 1) {
        sizeRow = row;
        return;
    }
    CustomChosen(m_pExportSize, &sizeRow, [this](int* index) {
        KTExportSizeInputDialog input(q);
        input.setWindowTitle(TrChoice("Add size on disk"));
        if (input.Exec(true) != 1)
            return false;
        const qint64 bytes = input.GetSize();
        if (FindSize(bytes) != -1) {
            KTMessageBox::Warning(q, TrChoice("Velmora"),
                                  TrChoice("Size on disk '%1' already exists.")
                                      .arg(VLExportSettingsDialog::FormatSizeOnDisk(bytes)),
                                  KTMessageBox::Ok, KTMessageBox::Ok);
            return false;
        }
        const Detached detached(&sizeAttached);
        const Flag adding(&addingCustom);
        *index = KTExportSizes::Add(bytes);
        return true;
    });
}

void VLExportChoice::FormatChosen(int row)
{
    if (IsLosslessFormat()) {
        m_pExportSize->setEnabled(false);
        m_pExportSize->setCurrentIndex(0);
    } else if (twin == DialogTwin) {
        m_pExportSize->setEnabled(true);
    } else {
        m_pExportSize->setCurrentIndex(sizeRow);
        m_pExportSize->setEnabled(true);
    }
    if (twin == DialogTwin)
        formatRow = row;
}

void VLExportChoice::Announce(bool rememberCurrent, KTCommonComboBox* list, int* row)
{
    // The dialog's own custom entry is announced as CustomAdded alone.
    if (twin != DialogTwin || addingCustom)
        return;
    // Removal passes false, since Removed has already settled the remembered row.
    if (rememberCurrent)
        *row = list->currentIndex();
    if (indexesChanged)
        indexesChanged();
}

void VLExportChoice::ResolutionInserted(int index)
{
    // The value is fetched from the shared presets, so the new one must be in there before this
    // call.
    const QSize size = KTExportResolutions::Get(index);
    Inserted(m_pExportResolution, &resolutionRow, index, ResolutionText(size), size);
    Announce(true, m_pExportResolution, &resolutionRow);
}

void VLExportChoice::ResolutionChanged(int index)
{
    const QSize size = KTExportResolutions::Get(index);
    m_pExportResolution->setItemText(index + 1, ResolutionText(size));
    // The data changes along with the text, because CurrentSize and FindResolution read the data.
    m_pExportResolution->setItemData(index + 1, size);
    Announce(true, m_pExportResolution, &resolutionRow);
}

void VLExportChoice::ResolutionRemoved(int index)
{
    Removed(m_pExportResolution, &resolutionRow, &resolutionAttached, index);
    Announce(false, m_pExportResolution, &resolutionRow);
}

void VLExportChoice::SizeInserted(int index)
{
    const qint64 bytes = KTExportSizes::Get(index);
    Inserted(m_pExportSize, &sizeRow, index, VLExportSettingsDialog::FormatSizeOnDisk(bytes), QVariant(qlonglong(bytes)));
    Announce(true, m_pExportSize, &sizeRow);
}

void VLExportChoice::SizeChanged(int index)
{
    const qint64 bytes = KTExportSizes::Get(index);
    m_pExportSize->setItemText(index + 1, VLExportSettingsDialog::FormatSizeOnDisk(bytes));
    m_pExportSize->setItemData(index + 1, QVariant(qlonglong(bytes)));
    Announce(true, m_pExportSize, &sizeRow);
}

void VLExportChoice::SizeRemoved(int index)
{
    Removed(m_pExportSize, &sizeRow, &sizeAttached, index);
    Announce(false, m_pExportSize, &sizeRow);
}

void VLExportChoice::Inserted(KTCommonComboBox* list, int* row, int index, const QString& text,
                              const QVariant& value)
{
    // While the list shows the remembered row, its own shift carries the
    // row along (through the selection handler); otherwise it is moved here.
    const bool follows = list->currentIndex() == *row;
    list->insertItem(index + 1, text, value);
    // With row 3 remembered but not shown, inserting preset 1 at row 2 moves it to 4; a remembered
    // row 1 stays.
    if (!follows && *row >= index + 1)
        ++*row;
}

void VLExportChoice::Removed(KTCommonComboBox* list, int* row, bool* attached, int index)
{
    // QComboBox picks another row by itself when the selected one is removed; muted, that pick is
    // not remembered.
    const Detached detached(attached);
    const int removed = index + 1;
    const bool wasShown = list->currentIndex() == removed;
    list->removeItem(removed);
    if (wasShown) {
        // The chosen preset went: the row above takes its place.
        *row = removed - 1;
        list->setCurrentIndex(*row);
    } else if (*row > removed) {
        // Removing preset 2 takes out row 3: a remembered 4 becomes 3 and a remembered 2 stays.
        // The branch below covers a remembered row that is not the one shown.
        --*row;
    } else if (*row == removed) {
        *row = removed - 1;
    }
}

void VLExportChoice::Restore(int resolution, int size, int format)
{
    resolutionRow = resolution;
    sizeRow = size;
    formatRow = format;
    {
        const Detached resolutionDetached(&resolutionAttached);
        const Detached sizeDetached(&sizeAttached);
        // Never the "Custom" row: restoring must not ask for a value.
        m_pExportResolution->setCurrentIndex(qBound(0, resolution, m_pExportResolution->count() - 2));
        // With 5 entries, "Custom" is row 4 and the highest row allowed is 3. Set before the
        // format, since a lossless format puts this list back to row 0.
        m_pExportSize->setCurrentIndex(qBound(0, size, m_pExportSize->count() - 2));
        const int formatBefore = m_pExportFileFormat->currentIndex();
        m_pExportFileFormat->setCurrentIndex(format);
        // An unchanged index raises no signal, so the handler is called by hand to bring the size
        // list's enabled state in line with the format.
        if (m_pExportFileFormat->currentIndex() == formatBefore)
            FormatChosen(formatBefore);
    }
}
