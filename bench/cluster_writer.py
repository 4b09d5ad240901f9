#!/usr/bin/env python3
"""Steady workout writes through the cluster's HAProxy: USERS clients, each a
user of its own, record workouts for SECONDS (one shared exercise PREFIX-N per
POST, so no two POSTs of a user share a day's record).  A client whose
session is gone (its instance died) logs in again through HAProxy and goes
on.  Every POST answered with status 200 and a whole page that is not the
access-denied page is acknowledged and written to OUT as
    LOGIN NAME WEIGHT MONOTONIC_SECONDS
and every failed attempt to FAILS as "MONOTONIC_SECONDS reason", so that the
caller can tell how long the service was away.
    bench/cluster_writer.py HOST PREFIX OUT FAILS SECONDS USERS NAMES
Logins are cl-1 .. cl-USERS with password haslo-LOGIN (registered first).
"""
import http.client
import sys
import threading
import time
import urllib.parse

DENIED = "Brak dostępu".encode()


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
    lock = threading.Lock()
    acked, fails = [], []
    stop = time.monotonic() + seconds

    def worker(k):
        login = f"cl-{k}"
        fields = {"Login": login, "Haslo": f"haslo-{login}"}
        b = Browser(host)
        b.request("/rejestracja/", fields)
        logged = False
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
            if whole and DENIED not in page:
                with lock:
                    acked.append(f"{login} {prefix}-{n} {weight} {now:.3f}")
                n += users
                time.sleep(0.005)
            else:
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
    with open(fails_out, "w") as f:
        f.write("".join(line + "\n" for line in fails))
    print(f"writer: acknowledged {len(acked)}, failed attempts {len(fails)}")


if __name__ == "__main__":
    main()
