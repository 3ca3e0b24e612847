#include "editor_view.h"

#include "alert_control.h"
#include "presentation/editor_rules.h"
#include "text/unicode.h"

namespace lanthorn {

EditorView::EditorView(QObject* parent)
    : EditorView(nullptr, parent) {}

EditorView::EditorView(Library* library, QObject* parent)
    : QObject(parent) {
    setLibrary(library);
    // What the notes say follows the alert and login switches.
    if (AlertControl* alerts = AlertControl::current())
        QObject::connect(alerts, &AlertControl::changed, this, &EditorView::changed);
}

void EditorView::setLibrary(Library* library) {
    if (library == m_library)
        return;
    m_library = library;
    m_follow.follow(library,
                    {&Library::editorChanged, &Library::draftChanged, &Library::rawChanged,
                     &Library::limitInputChanged, &Library::formErrorChanged,
                     &Library::showUsageChanged, &Library::snapshotChanged},
                    this, &EditorView::changed);
    Q_EMIT libraryChanged();
    Q_EMIT changed();
}

EditorFace EditorView::face() const {
    EditorInputs in;
    if (m_library) {
        in.forEdit = m_library->forEdit();
        in.canSave = m_library->canSave();
        in.projects = m_library->projects();
        in.effect = m_library->draft().effect;
        in.path = m_library->draft().path;
        in.minute = m_library->draftMinute();
        in.raw = m_library->raw();
        in.formError = m_library->formError();
        in.showUsage = m_library->showUsage();
    }
    const AlertControl* alerts = AlertControl::current();
    in.alerts = alerts && alerts->enabled();
    return editorFace(in);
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

QStringList EditorView::effects() {
    return Registration::effects();
}

QStringList EditorView::hourChoices() {
    return editor_rules::hourChoices();
}

QStringList EditorView::minuteChoices() {
    return editor_rules::minuteChoices();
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
    if (m_library && editor_rules::canPaste(m_library->raw()))
        m_library->applyPaste();
}

void EditorView::pickFile() {
    if (m_library)
        m_library->pickFile();
}

void EditorView::save() {
    if (m_library && m_library->canSave())
        m_library->save(false);
}

void EditorView::remove() {
    if (m_library && editor_rules::showsRemove(m_library->forEdit()))
        m_library->save(true);
}

} // namespace lanthorn
