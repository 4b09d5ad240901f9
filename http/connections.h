#pragma once
// The server's connection slots: a cap on the process, a cap per client
// address, and when the process or an address nears its cap, connections
// closed to make room: first the one longest in an unfinished head past a
// second (a browser sends its head in one packet: a head still coming is a
// client that holds the socket on purpose), then the one idle longest, then
// the one longest in any unfinished head.  So one client holding many
// sockets, idle or dripping heads, never starves the others (and a browser's
// idle sockets never cost a new request).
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
    // (the trusted proxy: it carries every client).  `slowHead`: how long a
    // head may take before it counts as held on purpose.
    Connections(std::size_t max, std::size_t perAddress, std::string exempt = "",
                std::chrono::milliseconds slowHead = std::chrono::seconds(1));
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    class Slot;

    // Blocks until the process has a free slot; called when a client waits to
    // be accepted.  Once fewer than an eighth of the slots are left, each
    // call first closes one connection as above (::shutdown from here; its
    // own thread then ends it); at the cap with none to close, it closes the
    // first that turns idle.
    void waitForRoom();

    // Registers an accepted socket under its client address.  When that
    // address holds `perAddress` connections already, one of them is closed
    // to make room as above; nullptr (nothing registered) when none of them
    // is idle or in a head.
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
        bool inHead = false;  // reading a request's head
        bool closed = false;  // shut down to make room
        std::chrono::steady_clock::time_point idleSince, headSince;
    };
    using List = std::list<Entry>;

    // Under the lock: one more (false at the cap, when none of the key's
    // connections is idle to be closed) or one fewer for a key.
    bool countAddress(const std::string& key);
    void uncountAddress(const std::string& key);
    // Shuts down one connection (of `key` only, when given), in the order
    // above; false when none is idle or in a head.
    bool closeOne(const std::string* key);
    void leave(List::iterator e);

    mutable std::mutex m_;
    std::condition_variable changed_;  // a connection left or turned idle
    const std::size_t max_, perAddress_;
    const std::string exempt_;
    const std::chrono::milliseconds slowHead_;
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
    // Marks it reading a request's head (from its first byte until the
    // whole head is in), or not; false as for setIdle.
    bool setInHead(bool inHead);

    // Counts the connection under another client address (a proxy's
    // connection once the forwarded address is known), making room as admit
    // does.  false, and no change, when that address has no room.
    bool moveTo(const std::string& address);

private:
    Connections& c_;
    List::iterator e_;
};

}  // namespace http
