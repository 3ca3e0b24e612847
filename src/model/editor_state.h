#pragma once

#include "records/records.h"

#include <QObject>
#include <QString>
#include <optional>

namespace lanthorn {

/// The registration editor's scratch state: the entry being edited, the draft, the pasted
/// text, the threshold as typed and the error line, and the checks a save must pass. It
/// stores nothing; the model writes what checked() accepts.
class EditorState : public QObject {
    Q_OBJECT

public:
    explicit EditorState(QObject* parent = nullptr);

    const Registration& draft() const { return m_draft; }
    void setDraft(const Registration& r);
    void setDraftProject(const QString& v);
    void setDraftPurpose(const QString& v);
    void setDraftEffect(const QString& v);
    void setDraftPath(const QString& v);
    void setDraftMinute(qint64 v);
    const QString& raw() const { return m_raw; }
    void setRaw(const QString& v);
    const QString& limitInput() const { return m_limitInput; }
    void setLimitInput(const QString& v);
    const QString& formError() const { return m_formError; }
    void setFormError(const QString& v);
    const std::optional<Entry>& forEdit() const { return m_forEdit; }
    const QString& previousStamp() const { return m_previousStamp; }

    /// Starts editing an entry: its registration, its threshold as text, and the fingerprint
    /// of its definition file as it is now.
    void open(const Entry& entry);
    /// Forgets the entry, the draft and the pasted text (the threshold text stays).
    void close();
    /// Forgets everything typed as well.
    void clear();
    /// Whether the entry being edited has a definition file to check a save against.
    [[nodiscard]] bool canSave() const;
    /// What a save stores for forEdit(): a registration, or none to remove the stored one.
    struct Put {
        std::optional<Registration> registration;
    };
    /// The save the editor asks for, once it passes every check; otherwise none, and
    /// formError() says why. The draft shows the cleaned fields either way.
    [[nodiscard]] std::optional<Put> checked(bool remove);
    /// The daily file chosen in the file panel, taken when it is a real file reached without
    /// links.
    void takeFile(const QString& path);
    /// The paste button: applies raw() to the draft.
    void applyPaste();

Q_SIGNALS:
    void draftChanged();
    void rawChanged();
    void limitInputChanged();
    void formErrorChanged();
    /// forEdit changed (canSave may differ).
    void editorChanged();

private:
    void setForEdit(std::optional<Entry> e);

    Registration m_draft;
    QString m_raw;
    QString m_limitInput;
    QString m_formError;
    std::optional<Entry> m_forEdit;
    QString m_previousStamp;
};

} // namespace lanthorn
