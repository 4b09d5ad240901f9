#!/usr/bin/env python3
"""A wrong-password login flood beside one ordinary user, on 127.0.0.1 only.

    bench/login_flood.py PORT COOKIE ATTACKERS SECONDS MODE

ATTACKERS connections (threads in 8 processes) post wrong passwords to /logowanie back to
back for SECONDS, each on a keep-alive connection of its own.  MODE "spread":
attacker i comes from its own loopback address (127.1.x.y) and guesses the
account "cel-i" (every limit per address and per account sees the least);
"one": all of them from 127.0.0.2 against "cel-0".  Meanwhile one thread asks
GET /wyniki/ with COOKIE (another user's session) on fresh connections, one
after another, from a process of its own, and the same for 3 s before the
flood (the baseline).

Prints the /wyniki/ latency (p50, p99, max, count) before and during the
flood, the logins answered and the share of them answered within 1 s.
"""
import http.client
import multiprocessing
import socket
import sys
import threading
import time


PROCESSES = 8  # attacker processes


def percentile(values, p):
    if not values:
        return float("nan")
    v = sorted(values)
    return v[min(len(v) - 1, int(p * len(v)))]


def ask(port, cookie):
    t0 = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    ok = False
    try:
        c.request("GET", "/wyniki/", headers={"Cookie": cookie})
        r = c.getresponse()
        body = r.read()
        ok = r.status == 200 and body.rstrip().endswith(b"</html>")
    except (OSError, http.client.HTTPException):
        pass
    finally:
        c.close()
    return ok, time.monotonic() - t0


def probe(port, cookie, until, out):
    while time.monotonic() < until:
        out.append(ask(port, cookie))
        time.sleep(0.005)


class Attacker(threading.Thread):
    def __init__(self, port, source, login, until, start):
        super().__init__(daemon=True)
        self.port, self.source, self.until, self.start_at = port, source, until, start
        self.body = f"Login={login}&Haslo=zle-haslo".encode()
        self.times = []
        self.errors = 0

    def connect(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=120, source_address=(self.source, 0))
        return s, s.makefile("rb")

    def run(self):
        self.start_at.wait()
        s = f = None
        while time.monotonic() < self.until:
            try:
                if s is None:
                    s, f = self.connect()
                t0 = time.monotonic()
                s.sendall(b"POST /logowanie HTTP/1.1\r\nHost: x\r\n"
                          b"Content-Type: application/x-www-form-urlencoded\r\n"
                          b"Content-Length: " + str(len(self.body)).encode() + b"\r\n\r\n" + self.body)
                length, close = 0, False
                status = f.readline()
                if not status:
                    raise OSError("closed")
                while True:
                    line = f.readline()
                    if line in (b"\r\n", b""):
                        break
                    name, _, value = line.decode("latin-1").partition(":")
                    if name.lower() == "content-length":
                        length = int(value)
                    if name.lower() == "connection" and "close" in value.lower():
                        close = True
                f.read(length)
                self.times.append(time.monotonic() - t0)
                if close:
                    s.close()
                    s = None
            except OSError:
                self.errors += 1
                if s is not None:
                    s.close()
                s = None
                time.sleep(0.05)
        if s is not None:
            s.close()


def attack(port, mode, indices, until, start, results):
    team = []
    for i in indices:
        if mode == "spread":
            source, login = f"127.1.{i // 250}.{i % 250 + 1}", f"cel-{i}"
        else:
            source, login = "127.0.0.2", "cel-0"
        team.append(Attacker(port, source, login, until, start))
    for a in team:
        a.start()
    for a in team:
        a.join(timeout=180)
    results.put(([t for a in team for t in a.times], sum(a.errors for a in team)))


def watch(port, cookie, seconds, start, results):
    before = []
    probe(port, cookie, time.monotonic() + 3, before)
    start.set()
    during = []
    probe(port, cookie, time.monotonic() + seconds, during)
    results.put((before, during))


def main():
    port, cookie, attackers, seconds, mode = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
    # The probe and the attackers in processes of their own: in one process
    # the attackers' threads would starve the probe of the interpreter lock.
    ctx = multiprocessing.get_context("fork")
    start = ctx.Event()
    results = ctx.Queue()
    watched = ctx.Queue()
    until = time.monotonic() + 3 + 1 + seconds  # baseline, ramp-up, flood
    groups = [list(range(k, attackers, PROCESSES)) for k in range(PROCESSES)]
    team = [ctx.Process(target=attack, args=(port, mode, g, until, start, results)) for g in groups]
    for p in team:
        p.start()
    time.sleep(1)  # every thread ready before the baseline starts
    prober = ctx.Process(target=watch, args=(port, cookie, seconds, start, watched))
    prober.start()
    before, during = watched.get()
    times, errors = [], 0
    for _ in team:
        t, e = results.get()
        times += t
        errors += e
    for p in team + [prober]:
        p.join()

    def show(name, samples):
        lat = [t * 1000 for ok, t in samples]
        bad = sum(1 for ok, _ in samples if not ok)
        print(f"wyniki {name}: p50 {percentile(lat, 0.5):.1f} ms, p99 {percentile(lat, 0.99):.1f} ms, "
              f"max {max(lat) if lat else float('nan'):.1f} ms, {len(lat)} requests, {bad} not a whole 200 page")

    show("before the flood", before)
    show("during the flood", during)
    fast = sum(1 for t in times if t < 1.0)
    print(f"logins: {len(times)} answered in {seconds:.0f} s by {attackers} attackers ({mode}), "
          f"{fast} within 1 s, p50 {percentile(times, 0.5) * 1000:.0f} ms, "
          f"max {max(times) * 1000 if times else float('nan'):.0f} ms, {errors} connection errors")
    print(f"P99_DURING_MS {percentile([t * 1000 for _, t in during], 0.99):.1f}")


if __name__ == "__main__":
    main()
