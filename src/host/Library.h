#pragma once
#include "core/Error.h"
#include <QString>
#include <memory>

class QCoreApplication;
class QTranslator;

namespace kel::host {

// A call the library's life refuses (before connecting, after LibExit, a
// connection text without a database). what() is the message in UTF-8.
class HostError : public kel::core::Error {
public:
    using Error::Error;
};

// The library's life behind the exports: Loaded (holder created, connection
// closed) -> Connected -> Ended. One instance serves the exports; it owns
// the global Global_Library while Loaded or Connected.
class Library {
public:
    enum class State { NotStarted, Loaded, Ended };

    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The instance the exports use.
    static Library& process();

    // LibInit: application object, Qt's own texts in Portuguese (unless the
    // host translates them already), connection holder, short date format.
    // Runs once; later calls do nothing; refused after exit().
    void start(const char* exportName);
    // DBSyncXE with the connection text already in the library's string type.
    void dbSync(const QString& connectionText);
    void setEmpresa(double company);
    // LibExit: frees the holder (closing the connection) and the
    // application object the library created; refused when ended.
    void exit();

    State state() const { return m_state; }
    bool connected() const;
    // Refuses (HostError naming exportName) unless the session is connected.
    void requireConnected(const char* exportName);

private:
    void requireNotEnded(const char* exportName) const;

    State m_state = State::NotStarted;
    QCoreApplication* m_ownApplication = nullptr;
    std::unique_ptr<QTranslator> m_qtTranslation;   // null when the host's own serve
};

} // namespace kel::host
