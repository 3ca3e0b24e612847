#include "detail_view.h"

#include "presentation/detail_texts.h"
#include "presentation/entry_texts.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

DetailView::DetailView(QObject* parent)
    : DetailView(nullptr, parent) {}

DetailView::DetailView(Library* library, QObject* parent)
    : QObject(parent)
    , m_sourcePairs(new PairRows(this))
    , m_records(new RecordRows(this))
    , m_related(new RelatedRows(this, this)) {
    follow(library);
    update();
}

void DetailView::setLibrary(Library* library) {
    if (library == m_library)
        return;
    follow(library);
    Q_EMIT libraryChanged();
    update();
}

void DetailView::follow(Library* library) {
    m_library = library;
    m_follow.follow(library,
                    {&Library::snapshotChanged, &Library::demoChanged, &Library::pausedChanged,
                     &Library::fileUpdatedChanged, &Library::showUsageChanged},
                    this, &DetailView::update);
}

void DetailView::setEntryId(const QString& id) {
    if (id == m_id)
        return;
    m_id = id;
    Q_EMIT entryIdChanged();
    update();
}

void DetailView::update() {
    m_entry = m_library && !m_id.isEmpty() ? m_library->entry(m_id) : std::nullopt;
    const QList<Entry> others =
        m_entry ? entry_texts::related(*m_entry, m_library->snapshot().entries) : QList<Entry>();
    DetailContext context;
    if (m_library) {
        context.demo = m_library->demo();
        context.paused = m_library->paused();
        context.fileUpdated = m_library->fileUpdated();
        context.showUsage = m_library->showUsage();
        context.sampled = m_library->snapshot().sampled;
    }
    m_face = detailFace(m_entry ? &*m_entry : nullptr, others, context);
    m_sourcePairs->set(m_face.sourcePairs);
    m_records->set(m_entry ? m_entry->receipts : QList<Receipt>());
    m_related->set(others);
    Q_EMIT changed();
}

void DetailView::demoAction() {
    if (!m_library || !m_entry)
        return;
    if (detail_texts::pausesResend(*m_entry)) {
        m_library->setPaused(!m_library->paused());
        m_library->refresh(false);
    }
    show(u"daily"_s);
}

void DetailView::toggleFile() {
    if (!m_library)
        return;
    m_library->setFileUpdated(!m_library->fileUpdated());
    m_library->refresh(false);
}

void DetailView::edit() {
    if (m_library && m_entry && detail_texts::canEdit(*m_entry))
        m_library->edit(*m_entry);
}

void DetailView::manage() {
    if (m_library && m_entry)
        m_library->manage(*m_entry);
}

void DetailView::configure() {
    if (m_library)
        m_library->configure();
}

void DetailView::show(const QString& id) {
    if (!m_library)
        return;
    m_library->choose(Library::Page::all, QString());
    m_library->setSelectedId(id);
    m_library->setViewInspector(true);
}

} // namespace lanthorn
