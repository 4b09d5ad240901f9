/*
 * Keeps a table of open connections and decides which to shut down when room runs out. The
 * accepting side calls waitForRoom and then admit, which does not check the process cap itself;
 * the Slot it returns reports idle and head states and takes the entry out when destroyed. The
 * table, the per-address counts and the entries' states are shared between threads and touched
 * only under m_. Closing is only a shutdown and a mark: the entry keeps its place until its Slot
 * goes.
 */
#include "http/connections.h"

#include <sys/socket.h>

#include <boost/asio/ip/address.hpp>

namespace http {

// Both caps are at least 1; with a process cap of 0 waitForRoom would never return.
Connections::Connections(std::size_t max, std::size_t perAddress, std::string exempt,
                         std::chrono::milliseconds slowHead)
    : max_(std::max<std::size_t>(1, max)),
      perAddress_(std::max<std::size_t>(1, perAddress)),
      exempt_(std::move(exempt)),
      slowHead_(slowHead) {}

// Zeroes the lower 8 of 16 bytes: 2001:db8:1:2:aaaa::1 becomes "2001:db8:1:2::/64". Text that does
// not parse is its own key.
std::string Connections::key(const std::string& address) {
    boost::system::error_code ec;
    auto a = boost::asio::ip::make_address(address, ec);
    if (ec || !a.is_v6()) return address;
    auto bytes = a.to_v6().to_bytes();
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

bool Connections::closeOne(const std::string* key) {
    Entry *slowHead = nullptr, *idle = nullptr;
    for (auto& e : entries_) {
        if (e.closed || (key && e.key != *key)) continue;
        if (e.inHead && (!slowHead || e.headSince < slowHead->headSince)) slowHead = &e;
        if (e.idle && (!idle || e.idleSince < idle->idleSince)) idle = &e;
    }
    // With slowHead at 1 s, a head 1.2 s old goes before a connection idle for a minute, but one
    // 0.3 s old goes after it.
    Entry* chosen = slowHead && std::chrono::steady_clock::now() - slowHead->headSince >= slowHead_ ? slowHead
                    : idle                                                                         ? idle
                                                                                                   : slowHead;
    if (!chosen) return false;
    chosen->closed = true;
    ::shutdown(chosen->fd, SHUT_RDWR);
    // It ends at once: its address may have the slot now.
    uncountAddress(chosen->key);
    // An empty key makes the later uncountAddress in leave do nothing, so the connection is not
    // counted out twice.
    chosen->key.clear();
    return true;
}

void Connections::waitForRoom() {
    // With max_ 100 this starts at 88 open (100 / 8 is 12); below 8 the division gives 0 and it
    // starts at the cap.
    std::unique_lock lock(m_);
    // One connection closed per arrival: never more than it needs.
    bool closed = entries_.size() + max_ / 8 >= max_ && closeOne(nullptr);
    while (entries_.size() >= max_) {
        // Woken when a connection leaves or turns idle.
        if (!closed) closed = closeOne(nullptr);
        changed_.wait(lock);
    }
}

bool Connections::countAddress(const std::string& k) {
    if (k.empty()) return true;
    // At the cap, one of the address's own connections makes room (closing
    // it counts it out).
    auto it = perKey_.find(k);
    if (it != perKey_.end() && it->second >= perAddress_ && !closeOne(&k)) return false;
    // Looked up afresh: closeOne may have erased the entry `it` points to, as when the cap is 1.
    ++perKey_[k];
    return true;
}

void Connections::uncountAddress(const std::string& k) {
    if (k.empty()) return;
    auto it = perKey_.find(k);
    if (it != perKey_.end() && --it->second == 0) perKey_.erase(it);
}

std::unique_ptr<Connections::Slot> Connections::admit(int fd, const std::string& address) {
    std::lock_guard lock(m_);
    std::string k = address == exempt_ && !exempt_.empty() ? std::string() : key(address);
    if (!countAddress(k)) return nullptr;
    // A list, so the iterator held by the Slot stays valid while other entries come and go.
    entries_.push_front(Entry{fd, std::move(k)});
    return std::make_unique<Slot>(*this, entries_.begin());
}

void Connections::leave(List::iterator e) {
    {
        std::lock_guard lock(m_);
        uncountAddress(e->key);
        entries_.erase(e);
    }
    changed_.notify_all();
}

std::size_t Connections::open() const {
    std::lock_guard lock(m_);
    return entries_.size();
}

bool Connections::Slot::setIdle(bool idle) {
    {
        std::lock_guard lock(c_.m_);
        if (e_->closed) return false;
        e_->idle = idle;
        if (!idle) return true;
        e_->idleSince = std::chrono::steady_clock::now();
    }
    c_.changed_.notify_all();  // a waiting arrival may close it now
    return true;
}

bool Connections::Slot::setInHead(bool inHead) {
    std::lock_guard lock(c_.m_);
    if (e_->closed) return false;
    e_->inHead = inHead;
    if (inHead) e_->headSince = std::chrono::steady_clock::now();
    return true;
}

bool Connections::Slot::moveTo(const std::string& address) {
    std::lock_guard lock(c_.m_);
    std::string k = !c_.exempt_.empty() && address == c_.exempt_ ? std::string() : key(address);
    // Without this a connection already under the key would be counted twice, or at the cap cost a
    // neighbour its place.
    if (k == e_->key) return true;
    // The new key is counted before the old one is released, so a refusal leaves the entry as it
    // was.
    if (!c_.countAddress(k)) return false;
    c_.uncountAddress(e_->key);
    e_->key = std::move(k);
    return true;
}

}  // namespace http
