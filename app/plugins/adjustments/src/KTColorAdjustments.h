#pragma once

// Color Balance, Colorize, the photo filter, Black and White and Tint:
// their widgets' records in role 1.

#include "KTRecordAdjustment.h"

#include <KTColorBalanceTransformation.h>
#include <KTBlackAndWhiteWidget.h>
#include <KTColorBalanceWidget.h>
#include <KTColorizeWidget.h>
#include <KTPhotoFilterWidget.h>
#include <KTTintWidget.h>

class QSignalMapper;

class KTColorBalance : public KTRecordAdjustment<KTColorBalanceTransformation, KTColorBalanceWidget>
{
    Q_OBJECT

public:
    explicit KTColorBalance(QObject* parent = nullptr);
    ~KTColorBalance() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // Nine qint32 grouped by tone range: shadows cyan-red, magenta-green,
    // yellow-blue, then midtones, then highlights.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override { InitRecordSession(session); }
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override { ReloadWidget(session, role); }
    KTColorBalanceTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};

class KTColorize : public KTRecordAdjustment<KTColorizeTransformation, KTColorizeWidget>
{
    Q_OBJECT

public:
    explicit KTColorize(QObject* parent = nullptr);
    ~KTColorize() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override { InitRecordSession(session); }
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override { ReloadWidget(session, role); }
    KTColorizeTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};

class KTPhotoFilter : public KTRecordAdjustment<KTPhotoFilterTransformation, KTPhotoFilterWidget>
{
    Q_OBJECT

public:
    explicit KTPhotoFilter(QObject* parent = nullptr);
    ~KTPhotoFilter() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // One qint32: the density (the default colour kept).
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override { InitRecordSession(session); }
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override { ReloadWidget(session, role); }
    KTPhotoFilterTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};

class KTBlackAndWhite : public KTRecordAdjustment<KTBlackAndWhiteTransformation, KTBlackAndWhiteWidget>
{
    Q_OBJECT

public:
    explicit KTBlackAndWhite(QObject* parent = nullptr);
    ~KTBlackAndWhite() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // Three doubles: the red, green and blue weights, giving Custom.
    bool SetValue(const QString& session, const QByteArray& value) override;
    void InitSession(const QString& session) override { InitRecordSession(session); }
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override { ReloadWidget(session, role); }
    KTBlackAndWhiteTransformation MakeTransformation(const QMap<int, QVariant>& roles) const override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }

private:
    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};

// Tint: the job carries the tint of the record's type (the three averaging
// weightings or the RGB tint, over both image kinds); a type outside 0..3
// makes no job.
class KTTint : public KTRecordAdjustment<void, KTTintWidget>
{
    Q_OBJECT

public:
    explicit KTTint(QObject* parent = nullptr);
    ~KTTint() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override { InitRecordSession(session); }
    void CreateActions() override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override { ReloadWidget(session, role); }
    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }

private:
    template <class Image>
    VLAdjustmentJob* MakeJob(const QString& session, Image* image, const QRect& rect) const;

    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};
