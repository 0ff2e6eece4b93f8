/*
 * Holds an INI file in memory as an ordered list of sections with their entries, and writes it
 * back whole on a change. reload fills the list, the getters search it from the front, and the
 * writers change it and then call save. save writes at once or, while a Batch lives, just marks
 * the profile as unsaved until the last Batch ends. Only sections and their key lines are kept, so
 * comments in the file are gone after the next write.
 */
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}

Profile::Profile(const QString &path) { setPath(path); }

Profile &Profile::app()
{
    // Built on the first call, so the environment is read for this profile once, at that point.
    static Profile profile(defaultPath());
    return profile;
}

QString Profile::defaultPath()
{
    const QString over = qEnvironmentVariable("QB_PROFILE");
    if (!over.isEmpty())
        return over;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/QuorbelBuilder/QBBUILD2.INI");
}

void Profile::setPath(const QString &path)
{
    m_path = path;
    reload();
}

void Profile::reload()
{
    // Cleared before opening, so a missing file leaves an empty profile, and changes not yet
    // written are dropped.
    m_sections.clear();
    QFile f(m_path);
    if (m_path.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    Section *current = nullptr;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            int close = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // A section that appears twice is merged into its first appearance.
            current = findSection(name);
            if (!current) {
                m_sections.push_back(Section{name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        if (!current)
            continue;
        // Splits at the first equals sign: a=b=c has key a and value b=c. A line with nothing
        // before the sign, or without one, is skipped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool found = false;
        for (Entry &e : current->entries)
            if (sameName(e.key, key)) { found = true; break; }   // first one wins
        if (!found)
            current->entries.push_back(Entry{key, value});
    }
}

const Profile::Section *Profile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

Profile::Section *Profile::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

QString Profile::getString(const QString &section, const QString &key,
                           const QString &defaultValue) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (sameName(e.key, key))
                return e.value;
    return defaultValue;
}

int Profile::getInt(const QString &section, const QString &key, int defaultValue) const
{
    // The default is for an absent key only; a value that is empty or starts with no digits gives
    // 0.
    if (!hasKey(section, key))
        return defaultValue;
    const QString v = getString(section, key);
    int i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+'))) {
        neg = v[i] == QLatin1Char('-');
        ++i;
    }
    long long n = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would not give the
    // digit's value.
    for (; i < v.size() && v[i].isDigit() && v[i].unicode() < 128; ++i) {
        n = n * 10 + (v[i].unicode() - '0');
        // Capped at each step, so the next multiplication cannot overflow however long the value
        // is; 99999999999 reads as 2147483647.
        if (n > 0x7fffffffLL)
            n = 0x7fffffffLL;
    }
    return int(neg ? -n : n);
}

bool Profile::hasKey(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (sameName(e.key, key))
                return true;
    return false;
}

bool Profile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    // Values are stored on one line.
    QString v = value;
    v.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    bool found = false;
    // A match keeps its place and the spelling of its key; only the value changes.
    for (Entry &e : s->entries)
        if (sameName(e.key, key)) { e.value = v; found = true; break; }
    if (!found)
        s->entries.push_back(Entry{key, v});
    return save();
}

bool Profile::writeInt(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool Profile::deleteKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section))
        for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
            if (sameName(it->key, key)) {
                // erase invalidates the iterator, so the loop has to be left here.
                s->entries.erase(it);
                return save();
            }
    return true;
}

bool Profile::deleteSection(const QString &section)
{
    // An absent section counts as success and causes no write.
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
        if (sameName(it->name, section)) {
            m_sections.erase(it);
            return save();
        }
    return true;
}

Profile::Batch::~Batch()
{
    if (--m_profile.m_held == 0 && m_profile.m_unsaved)
        m_profile.save();
}

bool Profile::save()
{
    if (m_path.isEmpty())
        return false;
    if (m_held > 0) {
        // Reports success before the file is written; the result of the later write is dropped in
        // the destructor of Batch.
        m_unsaved = true;
        return true;
    }
    m_unsaved = false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one only in commit, so a failed
    // write leaves the earlier profile in place. It does not create folders, hence mkpath first.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&f);
    bool first = true;
    for (const Section &s : m_sections) {
        if (!first)
            out << '\n';
        first = false;
        out << '[' << s.name << "]\n";
        for (const Entry &e : s.entries)
            out << e.key << '=' << e.value << '\n';
    }
    // The stream buffers its text, which has to reach the file before commit.
    out.flush();
    return f.commit();
}
