#include "model/library.h"

#include "platform/desktop.h"
#include "platform/file_paths.h"
#include "registrations/registration_store.h"
#include "text/unicode.h"

#include <limits>

namespace lanthorn {

namespace {

// A signed 64-bit decimal: optional sign, digits only, no spaces, in range.
std::optional<qint64> strictInteger(const QString& s) {
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum value fits.
    qint64 value = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (kMin + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == kMin)
        return std::nullopt;
    return -value;
}

} // namespace

void Library::configure() {
    setShowUsage(storedUsage());
    setSheet(Panel::access);
}

void Library::cancelAccess() {
    setShowUsage(storedUsage());
    setSheet(Panel::none);
}

void Library::connect() {
    setSheet(Panel::none);
    if (m_defaults) {
        m_defaults->setValue(scanKey(), true);
        m_defaults->setValue(usageKey(), m_showUsage);
        m_defaults->sync();
    }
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
        m_defaults->remove(scanKey());
        m_defaults->remove(usageKey());
        m_defaults->sync();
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

void Library::save(bool remove) {
    if (!m_forEdit || m_demo)
        return;
    const Job& job = m_forEdit->job;
    if (remove) {
        m_rules.remove(job.id);
    } else {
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
            const auto value = strictInteger(m_limitInput);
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
        m_rules.insert(job.id, r);
    }
    if (m_defaults) {
        const QByteArray data = registrations::encode(m_rules);
        if (!data.isEmpty()) {
            m_defaults->setValue(recordsKey(), data);
            m_defaults->sync();
        }
    }
    setForEdit(std::nullopt);
    setDraft(Registration{});
    setRaw(QString());
    setSheet(Panel::none);
    refresh(true);
}

void Library::erase() {
    if (m_defaults) {
        m_defaults->remove(recordsKey());
        m_defaults->sync();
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
    if (r.apply(m_raw)) {
        setDraft(r);
        setFormError(QString());
        setRaw(QString());
    } else {
        setFormError(QStringLiteral("请检查登记格式和影响选项。只支持三个文本字段。"));
    }
}

} // namespace lanthorn
