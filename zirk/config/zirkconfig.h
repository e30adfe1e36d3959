#ifndef ZIRKCONFIG_H
#define ZIRKCONFIG_H

#include <QHash>
#include <QString>

// One key/value store per file. Every effective change rewrites the whole file
// at once (through a temporary file and a rename), so the file on disk is
// never half written. An unwritable file keeps the changes in memory only.
class ZirkConfig
{
public:
    explicit ZirkConfig(const QString& path);

    QString path() const { return mPath; }

    // Empty when absent; never inserts.
    QString get(const QString& key) const;
    // No effect when the value is unchanged; an empty value removes the key
    // (and is no effect at all when the key is absent: the file is only
    // rewritten when something changed).
    void set(const QString& key, const QString& value);
    void setDefault(const QString& key, const QString& value);

    // The recent-file list is the keys "RecentFile1" ... "RecentFileN",
    // N = "RecentListSize", slot 1 the most recent. A value that does not
    // parse counts as 4; others are held to 0 ... 50, so that a stray huge
    // number cannot make every menu refresh walk millions of keys.
    int recentListSize() const;
    bool recentListSizeValid() const;
    static constexpr int defaultRecentListSize = 4;
    static constexpr int maxRecentListSize = 50;
    QString recentFile(int slot) const;
    void compactRecentFiles();
    void pushRecentFile(const QString& name);
    // The file in the given slot opened: it moves to slot 1, the ones above
    // it move down by one.
    void recentFileOpened(int slot);
    // The file in the given slot failed to open: drop it and compact.
    void recentFileFailed(int slot);

    // Parses the text form of the file into the store (later lines win).
    void parse(const QString& text);
    QString serialize() const;

    const QHash<QString, QString>& entries() const { return mEntries; }

    static const char* const header;

private:
    void read();
    void write() const;

    QString mPath;
    QHash<QString, QString> mEntries;
};

// The program-wide store, in the file ".zirk" of the user's home directory;
// created and read on first use.
ZirkConfig& zirkConfig();
QString configGet(const QString& key);
void configSet(const QString& key, const QString& value);
void configSetDefault(const QString& key, const QString& value);
void compactRecentFiles();
void pushRecentFile(const QString& name);

// Installs every key's default (start-up does this before anything else).
void configInstallDefaults();

#endif
