/*
 * Keeps a key/value store in memory, read once from its file when the object is made. After each
 * change that alters a value, the whole store is written back. Text lines of the form "key =
 * value" are parsed into a hash, and serialize writes the header line followed by every pair in
 * hash order. The recent-file list is built from get and set on numbered keys, so each slot that
 * changes rewrites the file. One program-wide store lives behind zirkConfig(), and the free
 * functions forward to it.
 */
#include "config/zirkconfig.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>

const char* const ZirkConfig::header =
    "# Zirk configuration file--automatically generated in random order :)";

ZirkConfig::ZirkConfig(const QString& path) : mPath(path)
{
    // read() runs here, so a store is filled from its file as soon as it exists.
    mEntries.reserve(100);
    read();
}

QString ZirkConfig::get(const QString& key) const
{
    return mEntries.value(key);
}

void ZirkConfig::set(const QString& key, const QString& value)
{
    const auto it = mEntries.constFind(key);
    // For an absent key, only an empty value is a no-op; for a present key, only an equal value
    // is. So set("A", "") with no "A" writes nothing.
    if (it == mEntries.constEnd() ? value.isEmpty() : *it == value)
        return; // unchanged, or removing a key that is not there
    if (value.isEmpty())
        mEntries.remove(key);
    else
        mEntries.insert(key, value);
    // If the write fails, the change stays in memory and later changes try to write again.
    write();
}

void ZirkConfig::setDefault(const QString& key, const QString& value)
{
    // A key read from the file with an empty value counts as unset and takes the default.
    if (get(key).isEmpty())
        set(key, value);
}

void ZirkConfig::parse(const QString& text)
{
    QString content = text;
    QTextStream in(&content, QIODevice::ReadOnly);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Lines shorter than two characters, lines starting with "#", and lines without "=" are
        // skipped.
        if (line.size() < 2 || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The line is split at the first "=", so a value may itself contain "=". Both sides are
        // simplified: "a  b =  x " gives key "a b" and value "x". A later line with the same key
        // replaces the earlier one.
        mEntries.insert(line.left(eq).simplified(), line.mid(eq + 1).simplified());
    }
}

QString ZirkConfig::serialize() const
{
    // The pairs come out in hash order, so the file's line order can change from one write to the
    // next.
    QString out = QString::fromLatin1(header) + QLatin1Char('\n');
    for (auto it = mEntries.constBegin(); it != mEntries.constEnd(); ++it)
        out += it.key() + QLatin1String(" = ") + it.value() + QLatin1Char('\n');
    return out;
}

void ZirkConfig::read()
{
    QFile file(mPath);
    // A missing or unreadable file leaves the store empty; later writes may create the file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    parse(in.readAll());
}

void ZirkConfig::write() const
{
    // QSaveFile writes to a temporary file, and commit() renames it over mPath.
    QSaveFile file(mPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << serialize();
    out.flush();
    // A full disk shows only here; commit() would not notice and would put
    // an empty file in place of the old one.
    if (out.status() != QTextStream::Ok || !file.flush()) {
        // cancelWriting() discards the temporary file and leaves the old file in place.
        file.cancelWriting();
        return;
    }
    file.commit();
}

int ZirkConfig::recentListSize() const
{
    bool ok = false;
    // For example, " 7 " gives 7, "80" gives maxRecentListSize, "-3" gives 0, and "abc" or an
    // absent key gives defaultRecentListSize.
    const int n = get(QStringLiteral("RecentListSize")).trimmed().toInt(&ok);
    if (!ok)
        return defaultRecentListSize;
    return std::clamp(n, 0, maxRecentListSize);
}

// Tells whether the stored text parses at all, before any clamping; an absent key is not valid.
bool ZirkConfig::recentListSizeValid() const
{
    bool ok = false;
    get(QStringLiteral("RecentListSize")).trimmed().toInt(&ok);
    return ok;
}

static QString recentKey(int slot)
{
    return QStringLiteral("RecentFile") + QString::number(slot);
}

QString ZirkConfig::recentFile(int slot) const
{
    return get(recentKey(slot));
}

void ZirkConfig::compactRecentFiles()
{
    // Reads slots 1 to n, keeping the first occurrence of each non-empty name, then rewrites slots
    // 1 to n packed from the top and clears the rest. With n = 4 and the slots A, "", A, B, the
    // result is A, B, "", "".
    const int n = recentListSize();
    QStringList kept;
    QSet<QString> seen;
    for (int slot = 1; slot <= n; ++slot) {
        const QString name = recentFile(slot);
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        kept.append(name);
    }
    for (int slot = 1; slot <= n; ++slot)
        set(recentKey(slot), slot <= kept.size() ? kept.at(slot - 1) : QString());
}

void ZirkConfig::pushRecentFile(const QString& name)
{
    const int n = recentListSize();
    if (n == 0)
        return; // the user keeps no list
    // Copies from the bottom up, so each name is read before its slot is overwritten. The name in
    // slot n is dropped. A name already in the list is not removed here, so it can appear twice
    // until compactRecentFiles runs.
    for (int k = n - 1; k >= 1; --k)
        set(recentKey(k + 1), recentFile(k));
    set(recentKey(1), name);
}

void ZirkConfig::recentFileOpened(int slot)
{
    const QString name = recentFile(slot);
    if (name.isEmpty())
        return;
    // Moves slots 1 to slot-1 down by one, which overwrites the chosen slot, then puts its name in
    // slot 1. A, B, C with slot 3 gives C, A, B; an empty slot changes nothing.
    for (int k = slot - 1; k >= 1; --k)
        set(recentKey(k + 1), recentFile(k));
    set(recentKey(1), name);
}

void ZirkConfig::recentFileFailed(int slot)
{
    set(recentKey(slot), QString());
    // Compacting closes the gap the cleared slot left.
    compactRecentFiles();
}

// The path is fixed when the program starts: changing HOME later must not
// move the configuration of a running program.
static const QString& configPath()
{
    // Computed on the first call only; later calls return the same string.
    static const QString path = QDir::homePath() + QStringLiteral("/.zirk");
    return path;
}

ZirkConfig& zirkConfig()
{
    // Constructed, and so read from the file, on the first call; every caller shares this one
    // store.
    static ZirkConfig config(configPath());
    return config;
}

QString configGet(const QString& key)
{
    return zirkConfig().get(key);
}
void configSet(const QString& key, const QString& value)
{
    zirkConfig().set(key, value);
}
void configSetDefault(const QString& key, const QString& value)
{
    zirkConfig().setDefault(key, value);
}
void compactRecentFiles()
{
    zirkConfig().compactRecentFiles();
}
void pushRecentFile(const QString& name)
{
    zirkConfig().pushRecentFile(name);
}

void configInstallDefaults()
{
    static const char* const defaults[][2] = {
        {"Language", ""},
        {"LanguageDir", "."},
        {"SelectType", "BorderSelect"},
        {"QuickPlayDirectory", "."},
        {"RecentListSize", "4"},
        {"BackgroundColor", "#ffffff"},
        {"ForegroundColor", "#000000"},
        {"ViewToolbarVisible", "true"},
        {"NewToolbarVisible", "true"},
        {"MeasureToolbarVisible", "true"},
        {"TransformToolbarVisible", "true"},
    };
    // Each pair goes through setDefault, so a value already stored is kept. An empty default such
    // as Language has no effect on an absent key, since set ignores an empty value for a key that
    // is not there.
    for (const auto& d : defaults)
        configSetDefault(QString::fromLatin1(d[0]), QString::fromLatin1(d[1]));
}
