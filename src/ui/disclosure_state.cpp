#include "disclosure_state.h"

#include "presentation/disclosure_texts.h"

namespace lanthorn {

void DisclosureState::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT changed();
}

QString DisclosureState::hint() const {
    return disclosure_texts::hint(m_expanded);
}

QString DisclosureState::value() const {
    return disclosure_texts::value(m_expanded);
}

QString DisclosureState::tooltip() const {
    return disclosure_texts::tooltip(m_title, m_expanded);
}

void DisclosureState::toggle() {
    m_expanded = !m_expanded;
    Q_EMIT changed();
}

} // namespace lanthorn
