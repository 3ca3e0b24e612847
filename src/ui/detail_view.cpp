#include "detail_view.h"

#include "library_singleton.h"
#include "presentation/detail_texts.h"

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
    m_others = m_entry ? Entry::related(*m_entry, m_library->snapshot().entries) : QList<Entry>();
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
    return m_entry ? m_entry->icon() : QString();
}

QString DetailView::subtitle() const {
    return m_entry ? DetailTexts::subtitle(*m_entry) : QString();
}

bool DetailView::stale() const {
    return m_entry && DetailTexts::stale(*m_entry);
}

QString DetailView::purposeNote() const {
    return m_entry ? DetailTexts::purposeNote(*m_entry) : QString();
}

bool DetailView::showsOutcome() const {
    return m_entry && DetailTexts::showsOutcome(*m_entry);
}

QString DetailView::deadline() const {
    return DetailTexts::deadline(orEmpty(m_entry).registration.minute);
}

QString DetailView::checkLabel() const {
    return orEmpty(m_entry).check.label();
}

QString DetailView::fileName() const {
    return DetailTexts::fileName(orEmpty(m_entry).registration.path);
}

QString DetailView::simulateTitle() const {
    return DetailTexts::simulateTitle(m_library && m_library->changed());
}

QString DetailView::cpuText() const {
    return DetailTexts::cpuText(orEmpty(m_entry).job);
}

QString DetailView::memoryText() const {
    return orEmpty(m_entry).memoryText();
}

QString DetailView::tokenText() const {
    return m_entry ? m_entry->tokenText() : QString();
}

bool DetailView::codex() const {
    return m_entry && m_entry->job.isCodex();
}

bool DetailView::showsThreshold() const {
    return codex() && DetailTexts::threshold(*m_entry) != DetailTexts::Threshold::none;
}

QString DetailView::thresholdText() const {
    return DetailTexts::thresholdText(orEmpty(m_entry));
}

bool DetailView::overThreshold() const {
    return codex() && DetailTexts::threshold(*m_entry) == DetailTexts::Threshold::over;
}

bool DetailView::uncounted() const {
    return codex() && DetailTexts::threshold(*m_entry) == DetailTexts::Threshold::uncounted;
}

bool DetailView::hasRecords() const {
    return codex() && !m_entry->records.isEmpty();
}

QString DetailView::recordsNote() const {
    return hasRecords() ? DetailTexts::recordsNote(m_entry->records) : QString();
}

bool DetailView::showsNoRecordsNote() const {
    return m_entry && DetailTexts::noRecords(*m_entry, demo(), m_library->showUsage()) ==
                          DetailTexts::NoRecords::note;
}

bool DetailView::showsCountsLink() const {
    return m_entry && DetailTexts::noRecords(*m_entry, demo(), m_library->showUsage()) ==
                          DetailTexts::NoRecords::link;
}

QString DetailView::processNote() const {
    return m_entry ? DetailTexts::processNote(m_entry->job) : QString();
}

QString DetailView::relatedNote() const {
    if (!m_entry)
        return {};
    return m_others.isEmpty() ? DetailTexts::emptyRelatedNote(*m_entry)
                              : DetailTexts::relatedNote(m_others);
}

QString DetailView::schedule() const {
    return orEmpty(m_entry).job.schedule;
}

QString DetailView::effect() const {
    return m_entry ? DetailTexts::effect(*m_entry) : QString();
}

QString DetailView::pidText() const {
    return DetailTexts::pidText(orEmpty(m_entry).job);
}

QString DetailView::lastExit() const {
    return DetailTexts::lastExit(orEmpty(m_entry).job);
}

QString DetailView::nextRun() const {
    if (!m_entry || !m_library)
        return {};
    return DetailTexts::nextRun(m_entry->job, m_library->snapshot().sampled);
}

QString DetailView::programNote() const {
    return DetailTexts::programNote(orEmpty(m_entry).job);
}

QString DetailView::folderName() const {
    return DetailTexts::folderName(orEmpty(m_entry).job);
}

QString DetailView::jobNote() const {
    return orEmpty(m_entry).job.note;
}

QString DetailView::sourceNote() const {
    return m_entry ? DetailTexts::sourceNote(*m_entry, demo()) : QString();
}

QString DetailView::demoButton() const {
    return DetailTexts::demoButton(orEmpty(m_entry), m_library && m_library->paused());
}

bool DetailView::canEdit() const {
    return m_entry && DetailTexts::canEdit(*m_entry);
}

bool DetailView::showsManage() const {
    return m_entry && !demo() && DetailTexts::showsManage(*m_entry);
}

QString DetailView::manageTitle() const {
    return DetailTexts::manageTitle(orEmpty(m_entry));
}

void DetailView::demoAction() {
    if (!m_library || !m_entry)
        return;
    if (DetailTexts::pausesResend(*m_entry)) {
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
    if (m_library && m_entry && DetailTexts::canEdit(*m_entry))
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
