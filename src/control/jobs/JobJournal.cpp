#include "control/jobs/JobJournal.h"

#include "control/files/FileWriter.h"
#include "control/files/SetupFile.h"
#include "control/jobs/WritePlan.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

} // namespace

JobJournal::JobJournal(SnapshotStore store, QString job)
    : store(std::move(store))
    , name(std::move(job))
{
}

JobJournal::~JobJournal()
{
    if (isOpen())
        leavePending();
}

bool JobJournal::open(const UnitBackup &before, const RecordSet &records, const RecordSet &changed,
                      const QStringList &changes, QString &error)
{
    QDir dir(store.pendingFolder());
    if (!dir.mkpath(QStringLiteral("."))) {
        error = QString("cannot create the folder %1").arg(QDir::toNativeSeparators(dir.path()));
        return false;
    }
    // The lock is taken first and is what claims the name: a journal without
    // a held lock is one of a job that no longer runs.
    const QString prefix = QString("job-%1-%2")
                               .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd-HHmmss"))
                               .arg(QCoreApplication::applicationPid());
    for (int n = 1; !lock && n < 1000; ++n) {
        const QString journal = dir.filePath(QString("%1-%2.json").arg(prefix).arg(n));
        auto claim = std::make_unique<QLockFile>(SnapshotStore::lockOf(journal));
        // Only a dead holder makes a lock stale, however old it is: a job may
        // run for minutes.
        claim->setStaleLockTime(0);
        if (!claim->tryLock(0))
            continue;
        if (QFileInfo::exists(journal))
            continue; // a journal of a job cut short with this very name
        lock = std::move(claim);
        location = journal;
    }
    if (!lock) {
        error = QString("no journal could be made in %1").arg(QDir::toNativeSeparators(dir.path()));
        return false;
    }
    SnapshotFile file;
    file.job = name;
    file.started = QDateTime::currentDateTime();
    file.program = QCoreApplication::applicationName();
    file.processId = QCoreApplication::applicationPid();
    file.unit = identity;
    file.records = records;
    file.changed = changed;
    file.changes = changes;
    // The records the job did not read are what a factory reset leaves, so
    // that the file loads as a backup's records do; `records` tells them apart.
    file.before = WritePlan::merged(SetupFile::factorySetup(), before, records);
    key = file.stateKey();
    if (!FileWriter::write(location, file.toJson(), error)) {
        lock.reset();
        location.clear();
        return false;
    }
    return true;
}

void JobJournal::close()
{
    if (!isOpen())
        return;
    QString error;
    const QString kept = store.keep(location, key, error);
    if (kept.isEmpty()) {
        // Better offered again later than lost.
        leavePending();
        return;
    }
    location = kept;
    lock.reset();
}

void JobJournal::discard()
{
    if (!isOpen())
        return;
    QFile::remove(location);
    location.clear();
    lock.reset();
}

void JobJournal::leavePending()
{
    pending = true;
    lock.reset();
}
