#pragma once
// Where the settings store's file lives. Paths are the file system's own bytes from end to end: a
// name need not be valid UTF-8, and any conversion of it would name another file.
#include <QByteArray>

// The store's file as an absolute path: $QUORVANE_REGISTRY when set and not empty (a relative
// name taken from the current folder); else $XDG_CONFIG_HOME/Quorvane/registry.db when that is an
// absolute path; else <home>/.config/Quorvane/registry.db, home being $HOME when it is an absolute
// path and otherwise the account's home folder from the password database. Empty when the account
// has no home folder, or when QUORVANE_REGISTRY is relative and the current folder cannot be named
// (UnplacedSettingsFile tells that case): the program then runs without a store. *isDefault (when
// given) tells whether the file is the default one rather than the one QUORVANE_REGISTRY names.
QByteArray SettingsFilePath(bool* isDefault = nullptr);

// A relative QUORVANE_REGISTRY that cannot be made absolute, as it is given, with the system's
// reason in *why (the current folder has been deleted, say); empty when there is none.
QByteArray UnplacedSettingsFile(QByteArray* why);

// Makes the missing folders above a default settings file, each new one private to the user
// (0700). A folder that QUORVANE_REGISTRY names is never made. True when the folder is there;
// else false, with errno telling why.
bool MakeSettingsFolder(const QByteArray& file, bool isDefault);

// The names of the files SQLite keeps beside a store while it writes it, or that an older build's
// log left: the store's name and these.
inline constexpr const char* SettingsSideSuffixes[] = {"-journal", "-wal", "-shm"};

// The store's file as SQLite will reach it: every link in its place followed, every folder on the
// way named as the system names it. `refusal` says why the store may not be used at all, in the
// words of its one line; then `target` is what was reached so far. Refused, in this order:
//  - a folder on the way that cannot be found, or a path the system cannot take (its own words);
//  - a folder that everyone may write (sticky or not, such as /tmp) holding the store's name, a
//    link on the way, or the file it leads to: any user could put a file, a link or a log there;
//  - something other than a plain file in the place of the file, or of a file SQLite keeps beside it;
//  - a path longer than SQLite takes.
// The file itself need not be there.
struct SettingsFileCheck {
    QByteArray target;
    QByteArray refusal;
};
SettingsFileCheck CheckSettingsFile(const QByteArray& file);
