#pragma once

// What the retouch brush tools (brush, eraser, blur, dodge and burn,
// liquify, spot healing) share beyond VLBrushToolGeneral: their tool-box
// place and key, the history icon registered at Initialize, the presets a
// tool starts with, the stored "<Name>/Active" switch, the key prefix of
// their user values and the blend table of the brush and blur bars.

#include "VLBrushToolGeneral.h"
#include "VLBrushTracePaintProcessor.h"

#include <QKeySequence>
#include <QString>

#include <memory>

class KTDocumentInterface;

// The brush and blur bars' blend-mode index to the compose operation;
// 255 for an index the bars never offer.
int VLBrushBlendOperation(int index);

class VLRetouchTool : public VLBrushToolGeneral
{
    Q_OBJECT

public:
    struct Identity
    {
        QString id;
        QString name;          // untranslated; prefix of the user values
        QString icon;          // "theme:..." (adjusted for the screen)
        QString displayName;   // translated
        QString commandText;   // translated
        QString commandIconKey;
        QString presetFile;
        QString historyIcon;   // "theme:..._24.png"
        int position = -1;     // tool-box position; negative: bound in a group
        int group = -1;        // VLToolBoxGroups::Group when bound in one
        int place = -1;        // the place in that group
        QKeySequence shortcut;
    };

    explicit VLRetouchTool(const Identity& identity, QObject* parent = nullptr);
    ~VLRetouchTool() override;

    void Initialize() override;
    void LoadSettings() override;
    void SaveSettings() override;
    int GetToolBoxPosition() const override;
    QPixmap GetIcon() const override;
    QKeySequence GetShortcut() const override;

    // "<name without blanks>/<value>", e.g. "BrushTool/mode".
    QString SettingKey(const QString& value) const;

    // The presets a tool gets when nobody gave it any: round tips of the
    // brush factory, hard (the first, 9 px, is current at a first start)
    // and soft, from 1 to 200 px; empty without a
    // factory.
    static QList<IBrush*> DefaultPresets();

protected:
    // The document of the current view (null without one).
    KTDocumentInterface* CurrentDocument() const;

    // A fresh paint function of type PF in holder, registered with the base,
    // and its stroke processor (the painter owns the processor).
    template <class PF> VLBrushTraceProcessor* MakeProcessor(std::unique_ptr<PF>& holder)
    {
        SetPaintFunction(nullptr);
        holder.reset(new PF);
        SetPaintFunction(holder.get());
        return new VLBrushTracePaintProcessor<PF>(holder.get());
    }
    template <class PF> void DropPaintFunction(std::unique_ptr<PF>& holder)
    {
        SetPaintFunction(nullptr);
        holder.reset();
    }

private:
    Identity m_identity;
};
