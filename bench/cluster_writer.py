#!/usr/bin/env python3
"""Steady workout writes through the cluster's HAProxy: USERS clients, each a
user of its own, record workouts for SECONDS (one shared exercise PREFIX-N per
POST, so no two POSTs of a user share a day's record).  A client whose
session is gone (its instance died) logs in again through HAProxy and goes
on.  A POST is acknowledged when it was answered with status 200 and the
log's own page: not the access-denied page, and not a message page.  The
"already recorded today" message counts only as the answer to a retry of a
record whose earlier attempt failed (that attempt was stored after all); as
the answer to a first attempt it means the record was there before this run,
so it is a failure ("stale") and never an acknowledgement.  Acknowledged
POSTs are written to OUT as
    LOGIN NAME WEIGHT MONOTONIC_SECONDS
and every failed attempt to FAILS as "MONOTONIC_SECONDS reason", so that the
caller can tell how long the service was away.  At the end, the monotonic
time the run stopped goes to OUT.end.
    bench/cluster_writer.py HOST PREFIX OUT FAILS SECONDS USERS NAMES [RUN]
Logins are cl-RUN-1 .. cl-RUN-USERS (cl-1 .. without RUN) with password
haslo-LOGIN, registered first: each run writes as users of its own.
"""
import http.client
import sys
import threading
import time
import urllib.parse

DENIED = "Brak dostępu".encode()
MESSAGE = b'class="komunikat"'


class Browser:
    """One browser: both cookies (HAProxy's instance cookie and the session)."""

    def __init__(self, host):
        self.host = host
        self.cookies = {}
        self.conn = None

    def request(self, path, fields):
        body = urllib.parse.urlencode(fields)
        headers = {"Content-Type": "application/x-www-form-urlencoded"}
        if self.cookies:
            headers["Cookie"] = "; ".join(f"{k}={v}" for k, v in self.cookies.items())
        try:
            if self.conn is None:
                self.conn = http.client.HTTPConnection(self.host, 80, timeout=20)
            self.conn.request("POST", path, body, headers)
            r = self.conn.getresponse()
            page = r.read()
            for k, v in r.getheaders():
                if k.lower() == "set-cookie":
                    name, _, rest = v.partition("=")
                    self.cookies[name.strip()] = rest.split(";", 1)[0]
            if r.getheader("Connection", "").lower() == "close":
                self.close()
            return r.status, page
        except (OSError, http.client.HTTPException) as e:
            self.close()
            return 0, str(e).encode()

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None


def main():
    host, prefix, out, fails_out = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    seconds, users, names = float(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7])
    run = sys.argv[8] if len(sys.argv) > 8 else ""
    lock = threading.Lock()
    acked, fails = [], []
    stop = time.monotonic() + seconds

    def worker(k):
        login = f"cl-{run}-{k}" if run else f"cl-{k}"
        fields = {"Login": login, "Haslo": f"haslo-{login}"}
        b = Browser(host)
        b.request("/rejestracja/", fields)
        logged = False
        retry = False  # the record n was tried before and failed
        n = k
        while time.monotonic() < stop and n <= names:
            if not logged:
                b.cookies.pop("logowanie", None)
                b.cookies.pop("SZTANGA_INSTANCE", None)
                status, _ = b.request("/logowanie", fields)
                logged = status == 200 and bool(b.cookies.get("logowanie"))
                if not logged:
                    with lock:
                        fails.append(f"{time.monotonic():.3f} login {status}")
                    time.sleep(0.1)
                    continue
            weight = n % 500 + 1
            status, page = b.request("/wypisz/", {"Akcja": "zatwierdz", "Nazwa": f"{prefix}-{n}",
                                                  "Ciezar": str(weight), "Powtorzenia": "5", "Serie": "3"})
            now = time.monotonic()
            whole = status == 200 and page.rstrip().endswith(b"</html>")
            message = whole and MESSAGE in page
            if whole and DENIED not in page and (not message or retry):
                with lock:
                    acked.append(f"{login} {prefix}-{n} {weight} {now:.3f}")
                n += users
                retry = False
                time.sleep(0.005)
            elif message and DENIED not in page:
                with lock:
                    fails.append(f"{now:.3f} stale {login} {prefix}-{n}")
                n += users
            else:
                retry = True
                if whole:
                    logged = False  # the session is gone: log in again
                with lock:
                    fails.append(f"{now:.3f} {'denied' if whole else 'post'} {status}")
                # The same record again after a failure: it may or may not
                # have been stored, and a second try of one day's record
                # stores nothing more.
                time.sleep(0.05)
        b.close()

    ts = [threading.Thread(target=worker, args=(k,)) for k in range(1, users + 1)]
    for t in ts:
        t.start()
    for t in ts:
        t.join()
    with open(out, "w") as f:
        f.write("".join(line + "\n" for line in acked))
    with open(out + ".end", "w") as f:
        f.write(f"{time.monotonic():.3f}\n")
    with open(fails_out, "w") as f:
        f.write("".join(line + "\n" for line in fails))
    print(f"writer: acknowledged {len(acked)}, failed attempts {len(fails)}")


if __name__ == "__main__":
    main()
