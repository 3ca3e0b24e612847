#pragma once

#include "records/records.h"

#include <QString>

namespace lanthorn::bench {

/// How large the generated home is. The defaults are the largest home a scan reads in full.
struct HomeShape {
    int agents = 1024;      ///< launch agent property lists, every odd one binary
    int automations = 1024; ///< Codex automation folders
    int recorded = 200;     ///< automations with run records (the first ids in text order)
    int runs = 5;           ///< runs per recorded automation, each with its own conversation
    int extraFiles = 0;     ///< plain files added to each definition folder (past the cap)
    int depth = 0;          ///< folders nested under each project folder
    int cronLines = 100;    ///< entries in the output of "crontab -l", each under a label
    bool indexed = false;   ///< run table indexed by automation and by conversation
};

/// A home folder laid out on disk the way a heavy user's machine looks to the scan: agent
/// property lists, automation files, both Codex databases, and the output that launchctl and
/// ps would give for those agents.
class GeneratedHome {
public:
    /// Lays out the home in root (an existing, link-free folder).
    explicit GeneratedHome(const QString& root, const HomeShape& shape = {});

    [[nodiscard]] bool isValid() const { return m_valid; }
    [[nodiscard]] const QString& home() const { return m_home; }
    /// The output of "launchctl list": one line per agent label, half of them with a process.
    [[nodiscard]] const QString& listing() const { return m_listing; }
    /// The output of "ps -U uid -o pid=,uid=,pcpu=,rss=": every listed process plus others.
    [[nodiscard]] const QString& ps() const { return m_ps; }
    /// The output of "crontab -l": the user's table, a labelled entry per line.
    [[nodiscard]] const QString& crontab() const { return m_crontab; }
    /// Files holding listing(), ps() and crontab(), outside the home.
    [[nodiscard]] const QString& listingFile() const { return m_listingFile; }
    [[nodiscard]] const QString& psFile() const { return m_psFile; }
    [[nodiscard]] const QString& crontabFile() const { return m_crontabFile; }

    /// Answers launchctl, ps and crontab from memory, as the machine would, and nothing else.
    [[nodiscard]] CommandRunner scripted() const;
    /// Answers the same through real children: the product's runner on /bin/cat of the files.
    [[nodiscard]] CommandRunner spawning() const;

    /// count registrations for launch agents, each configured with a current fingerprint and
    /// a daily file in the home, so each costs the fingerprint and one file check.
    [[nodiscard]] Registrations registrations(int count) const;

private:
    bool writeAgents(const HomeShape& shape);
    bool writeAutomations(const HomeShape& shape);
    bool writeDatabases(const HomeShape& shape);
    bool writeExtras(const HomeShape& shape);
    void writeOutputs(const HomeShape& shape);

    QString m_root;
    QString m_home;
    QString m_listing;
    QString m_ps;
    QString m_listingFile;
    QString m_psFile;
    QString m_crontab;
    QString m_crontabFile;
    bool m_valid = false;
};

} // namespace lanthorn::bench
