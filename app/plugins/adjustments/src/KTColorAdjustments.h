#pragma once

// Color Balance, Colorize, the photo filter, Black and White and Tint:
// their widgets' records in role 1.

#include "KTMenuAdjustment.h"
#include "KTRecordAdjustment.h"

#include <KTColorBalanceTransformation.h>
#include <KTBlackAndWhiteWidget.h>
#include <KTColorBalanceWidget.h>
#include <KTColorizeWidget.h>
#include <KTPhotoFilterWidget.h>
#include <KTTintWidget.h>

class KTColorBalance : public KTMenuAdjustment<KTRecordAdjustment<KTColorBalanceTransformation, KTColorBalanceWidget>>
{
    Q_OBJECT

public:
    explicit KTColorBalance(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    // Nine qint32 grouped by tone range: shadows cyan-red, magenta-green,
    // yellow-blue, then midtones, then highlights.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void CreateActions() override;
    KTColorBalanceTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
};

class KTColorize : public KTMenuAdjustment<KTRecordAdjustment<KTColorizeTransformation, KTColorizeWidget>>
{
    Q_OBJECT

public:
    explicit KTColorize(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    void CreateActions() override;
    KTColorizeTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
};

class KTPhotoFilter : public KTMenuAdjustment<KTRecordAdjustment<KTPhotoFilterTransformation, KTPhotoFilterWidget>>
{
    Q_OBJECT

public:
    explicit KTPhotoFilter(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    // One qint32: the density (the default colour kept).
    bool SetValue(const QString& session, const QByteArray& value) override;
    void CreateActions() override;
    KTPhotoFilterTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
};

class KTBlackAndWhite : public KTMenuAdjustment<KTRecordAdjustment<KTBlackAndWhiteTransformation, KTBlackAndWhiteWidget>>
{
    Q_OBJECT

public:
    explicit KTBlackAndWhite(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    // Three doubles: the red, green and blue weights, giving Custom.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void CreateActions() override;
    KTBlackAndWhiteTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }
};

// Tint: the job carries the tint of the record's type (the three averaging
// weightings or the RGB tint, over both image kinds); a type outside 0..3
// makes no job.
class KTTint : public KTMenuAdjustment<KTRecordAdjustment<void, KTTintWidget>>
{
    Q_OBJECT

public:
    explicit KTTint(QObject* parent = nullptr);

    QWidget* CreateWidget(const QString& session) override;
    void CreateActions() override;
    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }

private:
    template <class Image>
    VLAdjustmentJob* MakeJob(const QString& session, Image* image, const QRect& rect) const;
};
