#include "forms_view.h"

#include "alert_control.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

FormsView::FormsView(QObject* parent)
    : FormsView(nullptr, parent) {}

FormsView::FormsView(Library* library, QObject* parent)
    : QObject(parent) {
    setLibrary(library);
    // What the notes say follows the alert and login switches.
    if (AlertControl* alerts = AlertControl::current())
        QObject::connect(alerts, &AlertControl::changed, this, &FormsView::changed);
}

void FormsView::setLibrary(Library* library) {
    if (library == m_library)
        return;
    m_library = library;
    m_follow.follow(library,
                    {&Library::sheetChanged, &Library::demoChanged, &Library::showUsageChanged,
                     &Library::editorChanged, &Library::snapshotChanged},
                    this, &FormsView::changed);
    Q_EMIT libraryChanged();
    Q_EMIT changed();
}

Library::Panel FormsView::panel() const {
    return m_library ? m_library->sheet() : Library::Panel::none;
}

int FormsView::spacing(Library::Panel panel) {
    switch (panel) {
    case Library::Panel::edit:
        return 13;
    case Library::Panel::erase:
        return 20;
    case Library::Panel::access:
    case Library::Panel::guide:
    case Library::Panel::refused:
    case Library::Panel::none:
        break;
    }
    return 16;
}

int FormsView::spacing() const {
    return spacing(m_library ? m_library->sheet() : Library::Panel::none);
}

FormsFace FormsView::face() const {
    // Without a model the panels read as in demonstration mode.
    if (!m_library)
        return formsFace(true, {});
    const AlertControl* alerts = AlertControl::current();
    return formsFace(m_library->demo(), m_library->snapshot().refused, alerts && alerts->enabled(),
                     alerts && alerts->startAtLogin());
}

bool FormsView::showUsage() const {
    return m_library && m_library->showUsage();
}

void FormsView::setShowUsage(bool on) {
    if (m_library)
        m_library->setShowUsage(on);
}

bool FormsView::hasDefault() const {
    if (!m_library)
        return false;
    switch (m_library->sheet()) {
    case Library::Panel::access:
    case Library::Panel::guide:
    case Library::Panel::refused:
        return true;
    case Library::Panel::edit:
        return m_library->canSave();
    case Library::Panel::erase:
    case Library::Panel::none:
        break;
    }
    return false;
}

bool FormsView::hasCancel() const {
    if (!m_library)
        return false;
    // Every panel: the guide has no "取消", but Escape closes it as "完成" does.
    return m_library->sheet() != Library::Panel::none;
}

void FormsView::pressDefault() {
    if (!hasDefault())
        return;
    switch (m_library->sheet()) {
    case Library::Panel::access:
        m_library->turnReadingOn();
        break;
    case Library::Panel::guide:
    case Library::Panel::refused:
        done();
        break;
    case Library::Panel::edit:
        m_library->save(false);
        break;
    case Library::Panel::erase:
    case Library::Panel::none:
        break;
    }
}

void FormsView::pressCancel() {
    if (!hasCancel())
        return;
    if (m_library->sheet() == Library::Panel::access)
        cancelAccess();
    else
        cancel();
}

void FormsView::cancel() {
    if (m_library)
        m_library->setSheet(Library::Panel::none);
}

void FormsView::cancelAccess() {
    if (m_library)
        m_library->cancelAccess();
}

void FormsView::turnReadingOn() {
    if (m_library)
        m_library->turnReadingOn();
}

void FormsView::tryDemo() {
    if (m_library)
        m_library->tryDemo();
}

void FormsView::configure() {
    if (m_library)
        m_library->configure();
}

void FormsView::askErase() {
    if (m_library)
        m_library->setSheet(Library::Panel::erase);
}

void FormsView::erase() {
    if (m_library)
        m_library->erase();
}

void FormsView::done() {
    cancel();
}

} // namespace lanthorn
