#pragma once
// The server's connection slots: a cap on the process, a cap per client
// address, and idle keep-alive connections closed first when the process or
// an address nears its cap, so that one client holding many sockets never
// starves the others (and a browser's idle sockets never cost a new request).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace http {

class Connections {
public:
    // `exempt`: an address whose connections are not counted per address
    // (the trusted proxy: it carries every client).
    Connections(std::size_t max, std::size_t perAddress, std::string exempt = "");
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    class Slot;

    // Blocks until the process has a free slot; called when a client waits to
    // be accepted.  Once fewer than an eighth of
    // the slots are left, each call first closes the connection that has been
    // idle longest (::shutdown from here; its own thread then ends it); at
    // the cap with none idle, it closes the first that turns idle.
    void waitForRoom();

    // Registers an accepted socket under its client address.  When that
    // address holds `perAddress` connections already, the one of them idle
    // longest is closed to make room; nullptr (nothing registered) when none
    // of them is idle.
    std::unique_ptr<Slot> admit(int fd, const std::string& address);

    std::size_t open() const;

    // The key addresses are counted under: an IPv4 address, or the /64 an
    // IPv6 address belongs to (one client's network hands out a whole /64).
    static std::string key(const std::string& address);

private:
    struct Entry {
        int fd;
        std::string key;  // empty: not counted per address
        bool idle = false;
        bool closed = false;  // shut down by waitForRoom
        std::chrono::steady_clock::time_point idleSince;
    };
    using List = std::list<Entry>;

    // Under the lock: one more (false at the cap, when none of the key's
    // connections is idle to be closed) or one fewer for a key.
    bool countAddress(const std::string& key);
    void uncountAddress(const std::string& key);
    // Shuts down the connection idle longest (of `key` only, when given).
    bool closeLongestIdle(const std::string* key);
    void leave(List::iterator e);

    mutable std::mutex m_;
    std::condition_variable changed_;  // a connection left or turned idle
    const std::size_t max_, perAddress_;
    const std::string exempt_;
    List entries_;
    std::unordered_map<std::string, std::size_t> perKey_;

    friend class Slot;
};

// One registered connection; its destructor gives the slot back.  Destroy it
// before the socket is closed: the descriptor must not be shut down once it
// may belong to another connection.
class Connections::Slot {
public:
    Slot(Connections& c, List::iterator e) : c_(c), e_(e) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { c_.leave(e_); }

    // Marks the connection idle (waiting for the next request) or busy.
    // false when it has been closed to make room: it must end now.
    bool setIdle(bool idle);

    // Counts the connection under another client address (a proxy's
    // connection once the forwarded address is known), making room as admit
    // does.  false, and no change, when that address has no room.
    bool moveTo(const std::string& address);

private:
    Connections& c_;
    List::iterator e_;
};

}  // namespace http
