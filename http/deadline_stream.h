/*
 * Gives synchronous callers reads and writes with a time limit. Each operation tries the socket
 * first and, only when that would block, waits in poll() and tries again. The deadline is one
 * point in time shared by reads and writes: progress does not extend it, so a caller sets it again
 * for each phase it wants to limit.
 */
#pragma once
// A synchronous stream over a non-blocking TCP socket whose reads and writes
// give up at a deadline.  Blocking Asio calls never time out by themselves,
// so every read_some and write_some waits in poll() for the time left.
#include <poll.h>

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>
#include <cerrno>
#include <chrono>

namespace http {

class DeadlineStream {
public:
    using Clock = std::chrono::steady_clock;
    using executor_type = boost::asio::ip::tcp::socket::executor_type;

    // The socket is switched to non-blocking mode.
    explicit DeadlineStream(boost::asio::ip::tcp::socket& s) : socket_(s) {
        boost::system::error_code ec;
        socket_.non_blocking(true, ec);
    }

    executor_type get_executor() { return socket_.get_executor(); }
    boost::asio::ip::tcp::socket& socket() { return socket_; }

    // Replaces the deadline for whatever follows; a transfer made of many small reads has `d` for
    // all of them together.
    void expiresAfter(std::chrono::milliseconds d) { deadline_ = Clock::now() + d; }
    void expiresAt(Clock::time_point t) { deadline_ = t; }
    Clock::time_point expiry() const { return deadline_; }

    // Waits until the socket is readable or the deadline passes.
    bool waitReadable(boost::system::error_code& ec) { return wait(POLLIN, ec); }
    bool waitWritable(boost::system::error_code& ec) { return wait(POLLOUT, ec); }

    template <class Buffers>
    std::size_t read_some(const Buffers& b, boost::system::error_code& ec) {
        // Data already in the socket is returned even after the deadline, since only waiting
        // checks the clock. Readiness is no promise, so a read that would block again goes back to
        // wait for the time left.
        for (;;) {
            std::size_t n = socket_.read_some(b, ec);
            if (ec != boost::asio::error::would_block && ec != boost::asio::error::try_again) return n;
            if (!wait(POLLIN, ec)) return 0;
        }
    }

    template <class Buffers>
    std::size_t write_some(const Buffers& b, boost::system::error_code& ec) {
        for (;;) {
            std::size_t n = socket_.write_some(b, ec);
            if (ec != boost::asio::error::would_block && ec != boost::asio::error::try_again) return n;
            if (!wait(POLLOUT, ec)) return 0;
        }
    }

    // The throwing form turns every error into system_error, including the end of the stream and
    // timed_out.
    template <class Buffers>
    std::size_t read_some(const Buffers& b) {
        boost::system::error_code ec;
        std::size_t n = read_some(b, ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }

    template <class Buffers>
    std::size_t write_some(const Buffers& b) {
        boost::system::error_code ec;
        std::size_t n = write_some(b, ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }

private:
    bool wait(short events, boost::system::error_code& ec) {
        for (;;) {
            // Rounded down to whole milliseconds: with 0.9 ms left this is 0 and counts as
            // expired.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
            if (left <= 0) {
                ec = boost::asio::error::timed_out;
                return false;
            }
            pollfd p{socket_.native_handle(), events, 0};
            // Capped so that the value fits poll's int; a longer wait goes round the loop and
            // works out the rest anew.
            int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1'000'000)));
            // An error or hang-up on the socket also lands here; the next read or write then
            // reports it.
            if (r > 0) {
                ec = {};
                return true;
            }
            // A signal only interrupts the wait, which resumes with the time that remains.
            if (r < 0 && errno != EINTR) {
                ec.assign(errno, boost::system::system_category());
                return false;
            }
        }
    }

    // Not owned: the socket must outlive this object.
    boost::asio::ip::tcp::socket& socket_;
    // Already due at construction, so an operation that has to wait times out until a deadline is
    // set.
    Clock::time_point deadline_ = Clock::now();
};

}  // namespace http
