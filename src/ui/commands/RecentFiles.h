#pragma once

#include <QString>
#include <QStringList>

// The setup files opened or saved last, newest first, kept in the program's settings
// (QSettings) from one run to the next. A file that is gone stays listed: it may be on a
// stick that is not plugged in.
class RecentFiles
{
public:
    static const int kept; // 8
    // Where the list is in the settings.
    static const char *const settingsKey;

    // Absolute paths, newest first.
    static QStringList list();
    // `path` is the newest from now on; the same file under another spelling of its path
    // is listed once.
    static void add(const QString &path);
};
