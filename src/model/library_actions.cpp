#include "model/library.h"

#include "model/preferences.h"
#include "platform/desktop.h"
#include "platform/file_paths.h"
#include "registrations/registration_paste.h"
#include "registrations/registration_store.h"
#include "text/decimal.h"
#include "text/unicode.h"

#include <QFile>

namespace lanthorn {

void Library::configure() {
    setShowUsage(storedUsage());
    setSheet(Panel::access);
}

void Library::cancelAccess() {
    setShowUsage(storedUsage());
    setSheet(Panel::none);
}

namespace {

// The bytes of a store file that could not be parsed, read only when a write is about to
// replace them.
QVariant storeBytes(const QSettings& store) {
    QFile f(preferences::storeFile(store));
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

void Library::enterReading() {
    if (m_demo) {
        Snapshot empty;
        empty.sampled = now();
        setSnapshot(std::move(empty));
        setDemo(false);
        setSort(Ordering::grouped);
        choose(Page::all, QString());
    } else if (!m_showUsage) {
        Snapshot s = m_snapshot;
        for (Entry& e : s.entries)
            e.records.clear();
        setSnapshot(std::move(s));
    }
    refresh(true);
}

void Library::tryDemo() {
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
    setForEdit(entry);
    m_previousStamp = registrations::revision(entry.job.file);
    setDraft(entry.registration);
    setRaw(QString());
    setLimitInput(entry.registration.threshold ? QString::number(*entry.registration.threshold)
                                               : QString());
    setFormError(QString());
    setSheet(Panel::edit);
}

void Library::edit(const QString& id) {
    if (const auto e = entry(id))
        edit(*e);
}

void Library::clearEditor() {
    setForEdit(std::nullopt);
    setDraft(Registration{});
    setRaw(QString());
    setLimitInput(QString());
    m_previousStamp.clear();
    setShowUsage(storedUsage());
}

bool Library::canSave() const {
    return m_forEdit && m_forEdit->job.file.has_value();
}

void Library::pickFile() {
    if (!m_desktop)
        return;
    const auto chosen = m_desktop->chooseFile(QStringLiteral("选择每天应该更新的文件"),
                                              QStringLiteral("检查这个文件"));
    if (!chosen || chosen->isEmpty())
        return;
    const auto info = platform::itemInfo(*chosen);
    if (info && info->regularFile && !info->symbolicLink &&
        platform::reachedWithoutLinks(*chosen)) {
        setDraftPath(*chosen);
        setFormError(QString());
    } else {
        setFormError(QStringLiteral("请选择真实的本机文件。"));
    }
}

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
    if (!m_unreadable) {
        const QVariant current = change.value(recordsKey());
        if (!current.isValid())
            stored = Rules{};
        else if (current.typeId() == QMetaType::QByteArray ||
                 current.typeId() == QMetaType::QString)
            stored = registrations::decode(current.toByteArray());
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
    if (!m_forEdit || m_demo)
        return;
    const Job& job = m_forEdit->job;
    std::optional<Registration> put;
    if (!remove) {
        if (!job.file) {
            setFormError(QStringLiteral("没有可核对的任务定义。"));
            return;
        }
        const QString stamp = registrations::revision(job.file);
        if (stamp.isEmpty() || stamp != m_previousStamp) {
            setFormError(QStringLiteral("定义不可用，请刷新后重试。"));
            return;
        }
        Registration r = m_draft;
        r.project = text::graphemePrefix(text::trimmed(r.project), 42);
        r.purpose = text::graphemePrefix(text::trimmed(r.purpose), 140);
        setDraft(r);
        r.threshold.reset();
        if (job.isCodex() && !m_limitInput.isEmpty()) {
            const auto value = text::decimalInteger(m_limitInput);
            if (!value || *value <= 0) {
                setFormError(QStringLiteral("Token 关注值请填正整数，或留空。"));
                return;
            }
            r.threshold = value;
        }
        r.revision = stamp;
        setDraft(r);
        if (!r.configured()) {
            setFormError(QStringLiteral("先填写一项，或取消。"));
            return;
        }
        put = r;
    }
    // Not written: the editor stays open with everything typed, the map as it was.
    if (!persist(job.id, put)) {
        setFormError(QStringLiteral("登记未能保存：无法写入本机偏好设置。"));
        return;
    }
    setForEdit(std::nullopt);
    setDraft(Registration{});
    setRaw(QString());
    setSheet(Panel::none);
    refresh(true);
}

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
        m_unreadable.reset();
    }
    m_rules.clear();
    setForEdit(std::nullopt);
    setDraft(Registration{});
    setRaw(QString());
    tryDemo();
}

void Library::manage(const Entry& entry) {
    if (m_demo || entry.check.is(Check::Case::missing) || !m_desktop)
        return;
    if (entry.job.isCodex()) {
        if (!m_desktop->openLink(QStringLiteral("codex://automations")))
            setMessage(QStringLiteral("请打开 ChatGPT 或 Codex 的「定时任务」管理日程。"));
    } else if (entry.job.file) {
        m_desktop->reveal(*entry.job.file);
    }
}

void Library::manage(const QString& id) {
    if (const auto e = entry(id))
        manage(*e);
}

void Library::applyPaste() {
    Registration r = m_draft;
    if (registrations::apply(r, m_raw)) {
        setDraft(r);
        setFormError(QString());
        setRaw(QString());
    } else {
        setFormError(QStringLiteral("请检查登记格式和影响选项。只支持三个文本字段。"));
    }
}

} // namespace lanthorn
