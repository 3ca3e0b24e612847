#include "editor_view.h"

#include "presentation/editor_rules.h"
#include "text/unicode.h"

namespace lanthorn {

EditorView::EditorView(QObject* parent)
    : EditorView(nullptr, parent) {}

EditorView::EditorView(Library* library, QObject* parent)
    : QObject(parent) {
    setLibrary(library);
}

void EditorView::setLibrary(Library* library) {
    if (library == m_library)
        return;
    for (const auto& c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    m_library = library;
    if (library) {
        for (auto signal : {&Library::editorChanged, &Library::draftChanged, &Library::rawChanged,
                            &Library::limitInputChanged, &Library::formErrorChanged,
                            &Library::showUsageChanged, &Library::snapshotChanged})
            m_connections.append(QObject::connect(library, signal, this, &EditorView::changed));
    }
    Q_EMIT libraryChanged();
    Q_EMIT changed();
}

const Job* EditorView::job() const {
    if (!m_library || !m_library->forEdit())
        return nullptr;
    return &m_library->forEdit()->job;
}

QString EditorView::title() const {
    const Job* j = job();
    return j ? j->title : QString();
}

QString EditorView::project() const {
    return m_library ? m_library->draftProject() : QString();
}

void EditorView::setProject(const QString& v) {
    if (m_library)
        m_library->setDraftProject(v);
}

QString EditorView::purpose() const {
    return m_library ? m_library->draftPurpose() : QString();
}

void EditorView::setPurpose(const QString& v) {
    if (m_library)
        m_library->setDraftPurpose(v);
}

QString EditorView::limit() const {
    return m_library ? m_library->limitInput() : QString();
}

void EditorView::setLimit(const QString& v) {
    if (m_library)
        m_library->setLimitInput(v);
}

QString EditorView::raw() const {
    return m_library ? m_library->raw() : QString();
}

void EditorView::setRaw(const QString& v) {
    if (m_library)
        m_library->setRaw(v);
}

QString EditorView::formError() const {
    return m_library ? m_library->formError() : QString();
}

bool EditorView::showsForm() const {
    return m_library && m_library->canSave();
}

QStringList EditorView::projects() const {
    return m_library ? m_library->projects() : QStringList();
}

bool EditorView::showsProjectMenu() const {
    return editor_rules::showsProjectMenu(projects());
}

QStringList EditorView::effects() {
    return Registration::effects();
}

int EditorView::effectIndex() const {
    if (!m_library)
        return -1;
    const QStringList& all = Registration::effects();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (text::same(all.at(i), m_library->draft().effect))
            return int(i);
    }
    return -1;
}

bool EditorView::showsThreshold() const {
    const Job* j = job();
    return j && editor_rules::showsThreshold(*j);
}

bool EditorView::showsUsageNote() const {
    const Job* j = job();
    return j && editor_rules::showsUsageNote(*j, m_library->showUsage());
}

bool EditorView::canPaste() const {
    return m_library && editor_rules::canPaste(m_library->raw());
}

QString EditorView::fileButton() const {
    return editor_rules::fileButton(path());
}

bool EditorView::showsPath() const {
    return editor_rules::showsDeadline(path());
}

QString EditorView::path() const {
    return m_library ? m_library->draft().path : QString();
}

QStringList EditorView::hourChoices() {
    return editor_rules::hourChoices();
}

QStringList EditorView::minuteChoices() {
    return editor_rules::minuteChoices();
}

int EditorView::hourIndex() const {
    return m_library ? editor_rules::shownHour(m_library->draftMinute()).value_or(-1) : -1;
}

int EditorView::minuteIndex() const {
    return m_library ? editor_rules::shownMinute(m_library->draftMinute()).value_or(-1) : -1;
}

bool EditorView::showsFormError() const {
    return m_library && !m_library->formError().isEmpty();
}

bool EditorView::showsRemove() const {
    return m_library && editor_rules::showsRemove(m_library->forEdit());
}

bool EditorView::showsSave() const {
    return showsForm();
}

void EditorView::chooseEffect(int i) {
    const QStringList& all = Registration::effects();
    if (m_library && i >= 0 && i < all.size())
        m_library->setDraftEffect(all.at(i));
}

void EditorView::chooseProject(const QString& name) {
    if (m_library)
        m_library->setDraftProject(name);
}

void EditorView::chooseHour(int i) {
    if (m_library && i >= 0 && i < 24)
        m_library->setDraftMinute(editor_rules::withHour(m_library->draftMinute(), i));
}

void EditorView::chooseMinute(int i) {
    if (m_library && i >= 0 && i < 60)
        m_library->setDraftMinute(editor_rules::withMinute(m_library->draftMinute(), i));
}

void EditorView::removePath() {
    if (m_library)
        m_library->setDraftPath(QString());
}

void EditorView::paste() {
    if (canPaste())
        m_library->applyPaste();
}

void EditorView::pickFile() {
    if (m_library)
        m_library->pickFile();
}

void EditorView::save() {
    if (showsSave())
        m_library->save(false);
}

void EditorView::remove() {
    if (showsRemove())
        m_library->save(true);
}

} // namespace lanthorn
