/*
 * Carries out what the user asks for: switching between demonstration and real readings, editing
 * registrations, erasing them and opening a job's source. Settings go through a
 * preferences::Change that is filled and then committed, and m_unreadable stays set until a commit
 * has put the unreadable data under keptKey() or erase() has dropped it. Saving and turning
 * reading on end in a forced refresh; erasing ends in tryDemo().
 */
#include "model/library.h"

#include "model/editor_state.h"
#include "model/preferences.h"
#include "platform/desktop.h"
#include "registrations/registration_store.h"

#include <QFile>

namespace lanthorn {

// Reloads the usage switch from the store, so the sheet opens on the saved choice.
void Library::configure() {
    setShowUsage(storedUsage());
    setSheet(Panel::access);
}

// m_showUsage may have been flipped on the sheet without being stored; reloading it undoes that.
void Library::cancelAccess() {
    setShowUsage(storedUsage());
    setSheet(Panel::none);
}

namespace {

// The bytes of a store file that could not be parsed, read only when a write is about to
// replace them.
QVariant storeBytes(const QSettings& store) {
    QFile f(preferences::storeFile(store));
    // A file that cannot be opened gives empty bytes, and the caller's write still goes ahead.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

void Library::turnReadingOn() {
    setSheet(Panel::none);
    if (m_defaults) {
        // An unparsable store file is rewritten whole by any write, so it is kept first.
        const bool keep = m_unreadable && m_unreadable->isNull();
        // Read before the commit below, which replaces the file.
        const QVariant kept = keep ? storeBytes(*m_defaults) : QVariant();
        preferences::Change change(*m_defaults);
        if (keep)
            change.set(keptKey(), kept);
        change.set(scanKey(), true);
        change.set(usageKey(), m_showUsage);
        if (change.commit()) {
            if (keep)
                m_unreadable.reset();
        } else {
            // The user asked to read: do so, and say it will not last.
            setMessage(QStringLiteral("无法写入本机偏好设置，下次启动仍会显示演示。"));
        }
    }
    enterReading();
}

// Leaving the demonstration swaps the sample entries for an empty snapshot stamped with the
// current time, so none of them pass for real readings while the scan runs.
void Library::enterReading() {
    if (m_demo) {
        Snapshot empty;
        empty.sampled = now();
        setSnapshot(std::move(empty));
        setDemo(false);
        setSort(Ordering::grouped);
        choose(Page::all, QString());
    } else if (!m_showUsage) {
        // With usage switched off, records already on show are dropped now instead of staying
        // until the scan ends.
        Snapshot s = m_snapshot;
        for (Entry& e : s.entries)
            e.records.clear();
        setSnapshot(std::move(s));
    }
    refresh(true);
}

void Library::tryDemo() {
    // Moves the run number on, so a scan already under way counts as superseded; working is
    // cleared here for the same reason.
    ++m_run;
    setWorking(false);
    if (m_defaults) {
        const bool keep = m_unreadable && m_unreadable->isNull();
        const QVariant kept = keep ? storeBytes(*m_defaults) : QVariant();
        preferences::Change change(*m_defaults);
        if (keep)
            change.set(keptKey(), kept);
        change.remove(scanKey());
        change.remove(usageKey());
        if (change.commit() && keep)
            m_unreadable.reset();
    }
    // Set before refresh(false), which then runs with the demonstration on.
    setDemo(true);
    setShowUsage(false);
    setMessage(QString());
    setSheet(Panel::none);
    setPaused(false);
    setChanged(false);
    setSort(Ordering::grouped);
    refresh(false);
    choose(Page::all, QString());
}

void Library::edit(const Entry& entry) {
    if (m_demo)
        return;
    m_editor->open(entry);
    setSheet(Panel::edit);
}

// An id not found in the snapshot does nothing.
void Library::edit(const QString& id) {
    if (const auto e = entry(id))
        edit(*e);
}

void Library::clearEditor() {
    m_editor->clear();
    setShowUsage(storedUsage());
}

bool Library::canSave() const {
    return m_editor->canSave();
}

void Library::pickFile() {
    if (!m_desktop)
        return;
    const auto chosen = m_desktop->chooseFile(QStringLiteral("选择每天应该更新的文件"),
                                              QStringLiteral("检查这个文件"));
    if (!chosen || chosen->isEmpty())
        return;
    m_editor->takeFile(*chosen);
}

// Stores one change and updates m_rules only once the commit succeeds; on false the map is
// untouched. Without a store the change lives in memory only and counts as saved.
bool Library::persist(const QString& id, const std::optional<Registration>& registration) {
    if (!m_defaults) {
        m_rules =
            registrations::canonicalKeys(registrations::withChange(m_rules, id, registration));
        return true;
    }
    const bool wholeFile = m_unreadable && m_unreadable->isNull();
    const QVariant fileBytes = wholeFile ? storeBytes(*m_defaults) : QVariant();
    // Read again just before writing, so a save made in another window meanwhile is kept.
    preferences::Change change(*m_defaults);
    std::optional<Rules> stored;
    // The change is merged into what the store holds now, not into m_rules. If the store has
    // gained b since this window loaded {a}, saving c gives {a, b, c}. An absent key counts as an
    // empty map, so registrations erased elsewhere do not come back.
    if (!m_unreadable) {
        const QVariant current = change.value(recordsKey());
        if (!current.isValid())
            stored = Rules{};
        else if (current.typeId() == QMetaType::QByteArray ||
                 current.typeId() == QMetaType::QString)
            stored = registrations::decode(current.toByteArray());
        // A value of another type, or one that does not decode, is remembered here and copied to
        // keptKey() in the same commit; m_rules then serves as the base for the merge.
        if (!stored)
            m_unreadable = current;
    }
    if (m_unreadable)
        change.set(keptKey(), wholeFile ? fileBytes : *m_unreadable);
    const Rules merged = registrations::withChange(stored.value_or(m_rules), id, registration);
    // An encoding failure stores nothing and the save goes on.
    const QByteArray data = registrations::encode(merged);
    if (!data.isEmpty())
        change.set(recordsKey(), data);
    if (!change.commit())
        return false;
    m_unreadable.reset();
    m_rules = registrations::canonicalKeys(merged);
    return true;
}

void Library::save(bool remove) {
    if (!forEdit() || m_demo)
        return;
    // Copied, since the editor is closed further down.
    const QString id = forEdit()->job.id;
    // Nothing comes back when the draft is not accepted, and the sheet stays open.
    const auto put = m_editor->checked(remove);
    if (!put)
        return;
    // Not written: the editor stays open with everything typed, the map as it was.
    if (!persist(id, put->registration)) {
        m_editor->setFormError(QStringLiteral("登记未能保存：无法写入本机偏好设置。"));
        return;
    }
    m_editor->close();
    setSheet(Panel::none);
    refresh(true);
}

// Removes the registrations, the kept copy and both switches in one commit. If that fails, m_rules
// and the current view stay as they were.
void Library::erase() {
    if (m_defaults) {
        preferences::Change change(*m_defaults);
        for (const QString& key : {recordsKey(), keptKey(), scanKey(), usageKey()})
            change.remove(key);
        if (!change.commit()) {
            setSheet(Panel::none);
            setMessage(QStringLiteral("未能清除登记：无法写入本机偏好设置。"));
            return;
        }
        // Must come before tryDemo(), which would otherwise write an unparsable file's bytes back
        // under keptKey().
        m_unreadable.reset();
    }
    m_rules.clear();
    m_editor->close();
    tryDemo();
}

void Library::manage(const Entry& entry) {
    if (m_demo || entry.check.is(Check::Case::missing) || !m_desktop)
        return;
    if (entry.job.isCodex()) {
        if (!m_desktop->openLink(QStringLiteral("codex://automations")))
            setMessage(QStringLiteral("请打开 ChatGPT 或 Codex 的「定时任务」管理日程。"));
    } else if (entry.job.file) {
        // A job with neither a Codex origin nor a file has nothing to open.
        m_desktop->reveal(*entry.job.file);
    }
}

void Library::manage(const QString& id) {
    if (const auto e = entry(id))
        manage(*e);
}

void Library::applyPaste() {
    m_editor->applyPaste();
}

} // namespace lanthorn
