#pragma once

// The list, file handling, ordering and change announcements shared by the
// two export preset stores (the Owner, which sends the signals). They differ
// only in the element type, the names and the message of the range error,
// which the Traits give:
//   using Value;                       element type
//   static const char* Group;          group of the entries in the ini file
//   static const char* DefaultFile;    the built-in seed file
//   static const char* RangeMessage;   text of the out-of-range exception
//   static bool Parse(const QVariant&, Value*);
//   static QVariant Format(const Value&);
//   static qint64 OrderKey(const Value&);  what sorted insertion compares
//   static bool Same(const Value&, const Value&);

#include "VLSettingsFileAccess.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <stdexcept>

template <typename Traits, typename Owner>
class KTExportPresetList
{
public:
    using Value = typename Traits::Value;

    explicit KTExportPresetList(Owner* owner) : owner(owner) {}

    static constexpr const char* kVersionKey = "Version";
    static constexpr const char* kVersion = "2.3.0";

    Owner* owner;
    QList<Value> list;
    QString path;

    const Value& At(int index) const
    {
        if (index < 0 || index >= list.size())
            throw std::out_of_range(Traits::RangeMessage);
        return list.at(index);
    }

    // Index after the last entry whose order key is not greater.
    int SortedIndex(const Value& value) const
    {
        const qint64 key = Traits::OrderKey(value);
        for (int i = 0; i < list.size(); ++i) {
            if (Traits::OrderKey(list.at(i)) > key)
                return i;
        }
        return list.size();
    }

    // Every change is announced first and saved after.

    // Inserts after the last entry whose order key is not greater.
    int AddSorted(const Value& value)
    {
        const int index = SortedIndex(value);
        list.insert(index, value);
        emit owner->Inserted(index);
        Save();
        return index;
    }

    // Inserts at the index, clamped to 0 .. count.
    void AddAt(int index, const Value& value)
    {
        index = qBound(0, index, list.size());
        list.insert(index, value);
        emit owner->Inserted(index);
        Save();
    }

    // Nothing for an index outside the list or an unchanged value.
    void Replace(int index, const Value& value)
    {
        if (index < 0 || index >= list.size() || Traits::Same(list.at(index), value))
            return;
        list[index] = value;
        emit owner->Changhed(index);
        Save();
    }

    // Nothing for an index outside the list.
    void RemoveAt(int index)
    {
        if (index < 0 || index >= list.size())
            return;
        list.removeAt(index);
        emit owner->Removed(index);
        Save();
    }

    // A user file that carries "Version" is taken as it stands, even when it
    // holds no entry, and so is one that lost its version but still holds
    // entries: those are the user's presets, which the built-in ones must
    // not replace (the file is written again at the first change).
    // Otherwise the list is seeded from the built-in file and written out at
    // once.
    void Load(const QString& filePath)
    {
        path = filePath;
        list.clear();
        bool fromUser = false;
        // Something there that is no settings file (a FIFO, a folder) is
        // neither read nor replaced: the built-in list serves this session.
        if (!VLSettingsFileAccess::SettingsFileUsable(path)) {
            QSettings defaults(QString::fromLatin1(Traits::DefaultFile), QSettings::IniFormat);
            ReadEntries(defaults);
            return;
        }
        {
            QSettings user(path, QSettings::IniFormat);
            // A section of a name under the group's would hide its entries,
            // and the first change would store the list without them.
            VLSettingsFileAccess::ReadAllSections(user);
            if (user.contains(kVersionKey) || user.childGroups().contains(QString::fromLatin1(Traits::Group))) {
                ReadEntries(user);
                fromUser = true;
            }
        }
        if (fromUser)
            return;
        {
            QSettings defaults(QString::fromLatin1(Traits::DefaultFile), QSettings::IniFormat);
            ReadEntries(defaults);
        }
        Save();
    }

    void Save() const
    {
        if (path.isEmpty() || !VLSettingsFileAccess::SettingsFileUsable(path))
            return;
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(kVersionKey, QString::fromLatin1(kVersion));
        settings.beginGroup(QString::fromLatin1(Traits::Group));
        // Every other key goes, numbered past a gap or not a number at all:
        // one that stayed would come back as a preset once the list grows
        // over it.
        for (const QString& key : settings.childKeys()) {
            bool isNumber = false;
            const int number = key.toInt(&isNumber);
            if (!isNumber || number < 0 || number >= list.size() || key != QString::number(number))
                settings.remove(key);
        }
        for (int i = 0; i < list.size(); ++i)
            settings.setValue(QString::number(i), Traits::Format(list.at(i)));
        settings.endGroup();
        settings.sync();
        // A file that did not parse is no failure to write.
        if (settings.status() == QSettings::AccessError)
            VLSettingsFileAccess::NotifyNotWritten(path);
    }

private:
    // Entries are numbered from 0; reading stops at the first missing number.
    void ReadEntries(QSettings& settings)
    {
        const QString group = QString::fromLatin1(Traits::Group);
        for (int i = 0;; ++i) {
            const QString key = group + QLatin1Char('/') + QString::number(i);
            if (!settings.contains(key))
                break;
            Value value;
            if (Traits::Parse(settings.value(key), &value))
                list.append(value);
        }
    }
};
