#pragma once

#include "model/library.h"

#include <QList>
#include <QObject>
#include <initializer_list>

namespace lanthorn {

/// A view's connections to the Library it shows: given new ones, it drops the old, so a
/// view handed another model stops following the first.
class LibraryFollow {
public:
    using Signal = void (Library::*)();

    LibraryFollow() = default;
    LibraryFollow(const LibraryFollow&) = delete;
    LibraryFollow& operator=(const LibraryFollow&) = delete;
    ~LibraryFollow() { clear(); }

    /// Each of the library's signals calls slot on receiver; none without a library.
    template <typename Receiver, typename Slot>
    void follow(Library* library, std::initializer_list<Signal> signals, Receiver* receiver,
                Slot slot) {
        clear();
        if (!library)
            return;
        for (Signal signal : signals)
            m_connections.append(QObject::connect(library, signal, receiver, slot));
    }

private:
    void clear() {
        for (const auto& c : std::as_const(m_connections))
            QObject::disconnect(c);
        m_connections.clear();
    }

    QList<QMetaObject::Connection> m_connections;
};

} // namespace lanthorn
