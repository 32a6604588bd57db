#pragma once

// The engine's brush factory: makes brushes, copies them and destroys them,
// and knows which brushes it made and has not yet destroyed. Every
// operation may be called from any thread; a brush it is asked to destroy
// that it does not know (foreign, or released already) is left alone.

#include "IBrushFactory.h"

#include <QMutex>
#include <QStringList>

#include <unordered_set>

class VLBrushImpl;

class VLBrushFactoryImpl : public IBrushFactory
{
public:
    VLBrushFactoryImpl();
    ~VLBrushFactoryImpl() override;
    VLBrushFactoryImpl(const VLBrushFactoryImpl&) = delete;
    VLBrushFactoryImpl& operator=(const VLBrushFactoryImpl&) = delete;

    IBrush* CloneBrush(const IBrush* brush) override;
    IBrush* CreateCopy(const IBrush* brush) override;
    bool ReleaseBrush(IBrush* brush) override;
    IBrush* CreateBrush(const QString& typeId) override;
    IBrush* CreateBrushFromImage(const QImage& image, const QString& name) override;
    bool LoadPresets(const QString& file, QList<IBrush*>& out, QString* error, int* skipped = nullptr) override;
    bool SavePresets(const QString& file, const QList<IBrush*>& brushes, QString* error) override;
    QList<IBrush*> CreateDefaultSet(const QString& presetFileName) override;
    bool ImportAbr(const QString& file, QList<IBrush*>& out, QString* error) override;
    void SetPatternFiles(const QStringList& files) override;

    bool IsLive(const IBrush* brush) const;
    int LiveCount() const;

private:
    // The one body of CloneBrush and CreateCopy.
    IBrush* Copy(const IBrush* brush);
    IBrush* Adopt(VLBrushImpl* brush);
    QStringList PatternFiles() const;

    mutable QMutex m_mutex;
    std::unordered_set<const IBrush*> m_live;
    QStringList m_patternFiles;
};
