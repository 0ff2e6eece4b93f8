// The program's profile file ("QBBUILD2.INI"): a small INI reader and writer.
// Section and key names are compared without regard to case; values are plain
// text (no quoting, no escaping). Every write goes to the file at once,
// unless a Batch holds them: then the file is written once, at its end.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Profile {
public:
    Profile() = default;
    explicit Profile(const QString &path);

    // The program's own profile. Its file is $QB_PROFILE when that is set,
    // otherwise $XDG_CONFIG_HOME/QuorbelBuilder/QBBUILD2.INI.
    static Profile &app();
    static QString defaultPath();

    // Points the profile at a file and reads it (a missing file is empty).
    void setPath(const QString &path);
    QString path() const { return m_path; }
    void reload();

    QString getString(const QString &section, const QString &key,
                      const QString &defaultValue = QString()) const;
    // The leading integer of the value (like atoi); the default when absent.
    int getInt(const QString &section, const QString &key, int defaultValue) const;
    bool hasKey(const QString &section, const QString &key) const;

    // Each returns false when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInt(const QString &section, const QString &key, int value);
    bool deleteKey(const QString &section, const QString &key);
    bool deleteSection(const QString &section);

    // While one lives, writes change the profile in memory only; the last
    // to end writes the file, if anything changed.
    class Batch {
    public:
        explicit Batch(Profile &profile) : m_profile(profile) { ++m_profile.m_held; }
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Profile &m_profile;
    };

private:
    struct Entry { QString key, value; };
    struct Section { QString name; std::vector<Entry> entries; };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    bool save();

    QString m_path;
    std::vector<Section> m_sections;
    int m_held = 0;          // Batches alive
    bool m_unsaved = false;  // written while held
};
