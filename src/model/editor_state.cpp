#include "model/editor_state.h"

#include "platform/file_paths.h"
#include "registrations/registration_paste.h"
#include "registrations/registration_store.h"
#include "text/decimal.h"
#include "text/unicode.h"

namespace lanthorn {

EditorState::EditorState(QObject* parent)
    : QObject(parent) {}

// Setters: return early when nothing changed, so views redraw only on real changes.

void EditorState::setDraft(const Registration& r) {
    // Field-wise identity, not canonical equality: the editor must show exactly what is held.
    if (m_draft.identical(r))
        return;
    m_draft = r;
    Q_EMIT draftChanged();
}

void EditorState::setDraftProject(const QString& v) {
    Registration r = m_draft;
    r.project = v;
    setDraft(r);
}

void EditorState::setDraftPurpose(const QString& v) {
    Registration r = m_draft;
    r.purpose = v;
    setDraft(r);
}

void EditorState::setDraftEffect(const QString& v) {
    Registration r = m_draft;
    r.effect = v;
    setDraft(r);
}

void EditorState::setDraftPath(const QString& v) {
    Registration r = m_draft;
    r.path = v;
    setDraft(r);
}

void EditorState::setDraftMinute(qint64 v) {
    Registration r = m_draft;
    r.minute = v;
    setDraft(r);
}

void EditorState::setRaw(const QString& v) {
    if (m_raw == v)
        return;
    m_raw = v;
    Q_EMIT rawChanged();
}

void EditorState::setLimitInput(const QString& v) {
    if (m_limitInput == v)
        return;
    m_limitInput = v;
    Q_EMIT limitInputChanged();
}

void EditorState::setFormError(const QString& v) {
    if (m_formError == v)
        return;
    m_formError = v;
    Q_EMIT formErrorChanged();
}

void EditorState::setForEdit(std::optional<Entry> e) {
    const bool had = m_forEdit.has_value();
    m_forEdit = std::move(e);
    if (had || m_forEdit)
        Q_EMIT editorChanged();
}

void EditorState::open(const Entry& entry) {
    setForEdit(entry);
    m_previousStamp = registrations::revision(entry.job);
    setDraft(entry.registration);
    setRaw(QString());
    setLimitInput(entry.registration.threshold ? QString::number(*entry.registration.threshold)
                                               : QString());
    setFormError(QString());
}

void EditorState::close() {
    setForEdit(std::nullopt);
    setDraft(Registration{});
    setRaw(QString());
}

void EditorState::clear() {
    close();
    setLimitInput(QString());
    m_previousStamp.clear();
}

bool EditorState::canSave() const {
    return m_forEdit && (m_forEdit->job.file.has_value() || !m_forEdit->job.fingerprint.isEmpty());
}

std::optional<EditorState::Put> EditorState::checked(bool remove) {
    if (!m_forEdit)
        return std::nullopt;
    if (remove)
        return Put{};
    const Job& job = m_forEdit->job;
    if (!job.file && job.fingerprint.isEmpty()) {
        setFormError(QStringLiteral("没有可核对的任务定义。"));
        return std::nullopt;
    }
    const QString stamp = registrations::revision(job);
    if (stamp.isEmpty() || stamp != m_previousStamp) {
        setFormError(QStringLiteral("定义不可用，请刷新后重试。"));
        return std::nullopt;
    }
    Registration r = m_draft;
    r.project = text::graphemePrefix(text::trimmed(r.project), 42);
    r.purpose = text::graphemePrefix(text::trimmed(r.purpose), 140);
    setDraft(r);
    r.threshold.reset();
    if (countsTokens(job.source) && !m_limitInput.isEmpty()) {
        const auto value = text::decimalInteger(m_limitInput);
        if (!value || *value <= 0) {
            setFormError(QStringLiteral("Token 关注值请填正整数，或留空。"));
            return std::nullopt;
        }
        r.threshold = value;
    }
    r.revision = stamp;
    setDraft(r);
    if (!r.configured()) {
        setFormError(QStringLiteral("先填写一项，或取消。"));
        return std::nullopt;
    }
    return Put{r};
}

void EditorState::takeFile(const QString& path) {
    const auto info = platform::itemInfo(path);
    if (info && info->regularFile && !info->symbolicLink && platform::reachedWithoutLinks(path)) {
        setDraftPath(path);
        setFormError(QString());
    } else {
        setFormError(QStringLiteral("请选择真实的本机文件。"));
    }
}

void EditorState::applyPaste() {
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
