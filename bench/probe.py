#!/usr/bin/env python3
"""Probes for the fault runs: one thread per route asks it every PERIOD
seconds on a fresh connection and logs "wall-time route status seconds"
(status "none" when the connection closed without an answer).

    bench/probe.py run PORT COOKIE SECONDS OUT [PERIOD]
    bench/probe.py report OUT DOWN UP      (wall times of the fault's start and end;
                                            exit 1 when a goal broke)

The routes: /start/, /static/sztanga.css and /wypisz/ without a cookie (the
access-denied page), which need no database, and /wypisz/ and /wyniki/ with
the cookie, which do.  The report gives, per route and phase (before, during,
after the fault), the answers and the longest time one took, and for the
database routes the time from the fault's end to the first 200.
"""
import http.client
import sys
import threading
import time

ROUTES = [
    ("/start/", False),
    ("/static/sztanga.css", False),
    ("denied:/wypisz/", False),
    ("/wypisz/", True),
    ("/wyniki/", True),
]


def ask(port, path, cookie):
    t0 = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=90)
    try:
        headers = {"Cookie": cookie} if cookie else {}
        c.request("GET", path, headers=headers)
        r = c.getresponse()
        body = r.read()
        status = str(r.status)
        if r.status == 200 and r.getheader("Content-Type", "").startswith("text/html") \
                and not body.rstrip().endswith(b"</html>"):
            status = "partial"
    except (OSError, http.client.HTTPException):
        status = "none"
    finally:
        c.close()
    return status, time.monotonic() - t0


def run(port, cookie, seconds, out, period):
    stop = time.time() + seconds
    lock = threading.Lock()
    f = open(out, "w")

    def worker(name, needs_cookie):
        path = name.split(":", 1)[-1]
        while time.time() < stop:
            started = time.time()
            status, took = ask(port, path, cookie if needs_cookie else None)
            with lock:
                f.write(f"{started:.3f} {name} {status} {took:.3f}\n")
                f.flush()
            time.sleep(max(0.0, period - took))

    ts = [threading.Thread(target=worker, args=r) for r in ROUTES]
    for t in ts:
        t.start()
    for t in ts:
        t.join()
    f.close()


def report(out, down, up, limit=5.0):
    rows = [line.split() for line in open(out)]
    failed = False
    for name, needs_db in ROUTES:
        mine = [(float(t), s, float(d)) for t, n, s, d in rows if n == name]
        phases = {"before": [], "during": [], "after": []}
        for t, s, d in mine:
            phase = "before" if t < down else "during" if t < up else "after"
            phases[phase].append((t, s, d))
        parts = []
        for phase, items in phases.items():
            counts = {}
            for _, s, _ in items:
                counts[s] = counts.get(s, 0) + 1
            longest = max((d for _, _, d in items), default=0.0)
            desc = " ".join(f"{k}x{v}" for k, v in sorted(counts.items())) or "-"
            parts.append(f"{phase}: {desc} (longest {longest:.2f} s)")
        line = f"{name:22} " + "; ".join(parts)
        if needs_db:
            first = min((t + d for t, s, d in mine if s == "200" and t + d > up), default=None)
            line += f"; first 200 {first - up:.2f} s after the end" if first else "; no 200 after the end"
            if first is None or first - up > limit:
                failed = True
                line += f"\nprobe: FAIL {name} did not answer 200 within {limit:g} s of the end"
        elif any(s != "200" for _, s, _ in mine):
            failed = True
            line += f"\nprobe: FAIL {name} gave answers other than 200"
        print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1] == "run":
        run(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), sys.argv[5],
            float(sys.argv[6]) if len(sys.argv) > 6 else 0.2)
    else:
        sys.exit(report(sys.argv[2], float(sys.argv[3]), float(sys.argv[4])))
