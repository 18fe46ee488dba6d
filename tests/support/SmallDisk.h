#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of 64 KiB of its own (tmpfs), to see what a write does when
// the disk fills. Mounting needs root, as the tests have in CI; elsewhere the
// disk is not there and `whyNot()` says why, for QSKIP.
class SmallDisk
{
public:
    SmallDisk();
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return mounted; }
    QString whyNot() const { return reason; }
    QString filePath(const QString &name) const;

    // Takes every free byte with a file of its own; false when the disk did
    // not fill.
    bool fill();

private:
    QTemporaryDir folder;
    bool mounted = false;
    QString reason;
};
