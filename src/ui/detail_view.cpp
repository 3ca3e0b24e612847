#include "detail_view.h"

#include "library_singleton.h"
#include "presentation/detail_texts.h"
#include "presentation/entry_texts.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

namespace {

const Entry& orEmpty(const std::optional<Entry>& e) {
    static const Entry none;
    return e ? *e : none;
}

} // namespace

DetailView::DetailView(QObject* parent)
    : DetailView(LibrarySingleton::instance(), parent) {}

DetailView::DetailView(Library* library, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_records(new RecordRows(this))
    , m_related(new RelatedRows(library, this)) {
    if (!library)
        return;
    for (auto signal : {&Library::snapshotChanged, &Library::demoChanged, &Library::pausedChanged,
                        &Library::changedChanged, &Library::showUsageChanged})
        QObject::connect(library, signal, this, &DetailView::update);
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
    m_others =
        m_entry ? entry_texts::related(*m_entry, m_library->snapshot().entries) : QList<Entry>();
    m_records->set(m_entry ? m_entry->records : QList<Receipt>());
    m_related->set(m_others);
    Q_EMIT changed();
}

bool DetailView::demo() const {
    return m_library && m_library->demo();
}

QString DetailView::title() const {
    return orEmpty(m_entry).job.title;
}

QString DetailView::icon() const {
    return m_entry ? entry_texts::icon(*m_entry) : QString();
}

QString DetailView::subtitle() const {
    return m_entry ? detail_texts::subtitle(*m_entry) : QString();
}

bool DetailView::stale() const {
    return m_entry && detail_texts::stale(*m_entry);
}

QString DetailView::purposeNote() const {
    return m_entry ? detail_texts::purposeNote(*m_entry) : QString();
}

bool DetailView::showsOutcome() const {
    return m_entry && detail_texts::showsOutcome(*m_entry);
}

QString DetailView::deadline() const {
    return detail_texts::deadline(orEmpty(m_entry).registration.minute);
}

QString DetailView::checkLabel() const {
    return orEmpty(m_entry).check.label();
}

QString DetailView::fileName() const {
    return detail_texts::fileName(orEmpty(m_entry).registration.path);
}

QString DetailView::simulateTitle() const {
    return detail_texts::simulateTitle(m_library && m_library->changed());
}

QString DetailView::cpuText() const {
    return detail_texts::cpuText(orEmpty(m_entry).job);
}

QString DetailView::memoryText() const {
    return entry_texts::memoryText(orEmpty(m_entry));
}

QString DetailView::tokenText() const {
    return m_entry ? entry_texts::tokenText(*m_entry) : QString();
}

bool DetailView::codex() const {
    return m_entry && m_entry->job.isCodex();
}

bool DetailView::showsThreshold() const {
    return codex() && detail_texts::threshold(*m_entry) != detail_texts::Threshold::none;
}

QString DetailView::thresholdText() const {
    return detail_texts::thresholdText(orEmpty(m_entry));
}

bool DetailView::overThreshold() const {
    return codex() && detail_texts::threshold(*m_entry) == detail_texts::Threshold::over;
}

bool DetailView::uncounted() const {
    return codex() && detail_texts::threshold(*m_entry) == detail_texts::Threshold::uncounted;
}

bool DetailView::hasRecords() const {
    return codex() && !m_entry->records.isEmpty();
}

QString DetailView::recordsNote() const {
    return hasRecords() ? detail_texts::recordsNote(m_entry->records) : QString();
}

bool DetailView::showsNoRecordsNote() const {
    return m_entry && detail_texts::noRecords(*m_entry, demo(), m_library->showUsage()) ==
                          detail_texts::NoRecords::note;
}

bool DetailView::showsCountsLink() const {
    return m_entry && detail_texts::noRecords(*m_entry, demo(), m_library->showUsage()) ==
                          detail_texts::NoRecords::link;
}

QString DetailView::processNote() const {
    return m_entry ? detail_texts::processNote(m_entry->job) : QString();
}

QString DetailView::relatedNote() const {
    if (!m_entry)
        return {};
    return m_others.isEmpty() ? detail_texts::emptyRelatedNote(*m_entry)
                              : detail_texts::relatedNote(m_others);
}

QString DetailView::schedule() const {
    return orEmpty(m_entry).job.schedule;
}

QString DetailView::effect() const {
    return m_entry ? detail_texts::effect(*m_entry) : QString();
}

QString DetailView::pidText() const {
    return detail_texts::pidText(orEmpty(m_entry).job);
}

QString DetailView::lastExit() const {
    return detail_texts::lastExit(orEmpty(m_entry).job);
}

QString DetailView::nextRun() const {
    if (!m_entry || !m_library)
        return {};
    return detail_texts::nextRun(m_entry->job, m_library->snapshot().sampled);
}

QString DetailView::programNote() const {
    return detail_texts::programNote(orEmpty(m_entry).job);
}

QString DetailView::folderName() const {
    return detail_texts::folderName(orEmpty(m_entry).job);
}

QString DetailView::jobNote() const {
    return orEmpty(m_entry).job.note;
}

QString DetailView::sourceNote() const {
    return m_entry ? detail_texts::sourceNote(*m_entry, demo()) : QString();
}

QString DetailView::demoButton() const {
    return detail_texts::demoButton(orEmpty(m_entry), m_library && m_library->paused());
}

bool DetailView::canEdit() const {
    return m_entry && detail_texts::canEdit(*m_entry);
}

bool DetailView::showsManage() const {
    return m_entry && !demo() && detail_texts::showsManage(*m_entry);
}

QString DetailView::manageTitle() const {
    return detail_texts::manageTitle(orEmpty(m_entry));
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
    m_library->setChanged(!m_library->changed());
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
    m_related->show(id);
}

} // namespace lanthorn
