#!/usr/bin/env python3
"""Clients of bench/quota.sh, on keep-alive connections to 127.0.0.1.

    quota_clients.py posts PORT COOKIE PATH FIELD VALUE COUNT [distinct]
        COUNT POSTs of FIELD=VALUE (VALUE N with "distinct"); prints
        "sent SECONDS" and "refused N" (answers that carry a refusal message)
    quota_clients.py get PORT COOKIE PATH
        one GET; prints "seconds BYTES"
    quota_clients.py load PORT ATTACKER VICTIM SECONDS CLIENTS
        CLIENTS threads GET /wyniki/ and /wypisz/ with the ATTACKER cookie for
        SECONDS while one client times the VICTIM's /wyniki/ one after
        another; prints "victim n p50_ms p99_ms max_ms" and "attacker n"
"""
import http.client
import sys
import threading
import time
import urllib.parse

REFUSED = "komunikat blad".encode()


def conn(port):
    return http.client.HTTPConnection("127.0.0.1", port, timeout=600)


def request(c, method, path, cookie, body=None):
    headers = {"Cookie": cookie}
    if body is not None:
        headers["Content-Type"] = "application/x-www-form-urlencoded"
    c.request(method, path, body=body, headers=headers)
    r = c.getresponse()
    data = r.read()
    return r.status, data


def posts(port, cookie, path, field, value, count, distinct):
    c = conn(port)
    refused = 0
    start = time.monotonic()
    for i in range(count):
        v = f"{value} {i + 1}" if distinct else value
        _, data = request(c, "POST", path, cookie, urllib.parse.urlencode({field: v}))
        if REFUSED in data:
            refused += 1
    print(f"sent {time.monotonic() - start:.2f}")
    print(f"refused {refused}")


def get(port, cookie, path):
    c = conn(port)
    start = time.monotonic()
    _, data = request(c, "GET", path, cookie)
    print(f"{time.monotonic() - start:.3f} {len(data)}")


def load(port, attacker, victim, seconds, clients):
    stop = time.monotonic() + seconds
    done = [0]
    lock = threading.Lock()

    def attack(k):
        c = conn(port)
        path = "/wyniki/" if k % 2 == 0 else "/wypisz/"
        while time.monotonic() < stop:
            try:
                request(c, "GET", path, attacker)
            except Exception:
                c = conn(port)
            with lock:
                done[0] += 1

    threads = [threading.Thread(target=attack, args=(k,)) for k in range(clients)]
    for t in threads:
        t.start()
    times = []
    c = conn(port)
    while time.monotonic() < stop:
        t0 = time.monotonic()
        request(c, "GET", "/wyniki/", victim)
        times.append((time.monotonic() - t0) * 1000)
    for t in threads:
        t.join()
    times.sort()
    pct = lambda p: times[min(len(times) - 1, int(len(times) * p))]
    print(f"victim {len(times)} {pct(0.5):.1f} {pct(0.99):.1f} {times[-1]:.1f}")
    print(f"attacker {done[0]}")


if __name__ == "__main__":
    a = sys.argv
    if a[1] == "posts":
        posts(int(a[2]), a[3], a[4], a[5], a[6], int(a[7]), len(a) > 8 and a[8] == "distinct")
    elif a[1] == "get":
        get(int(a[2]), a[3], a[4])
    elif a[1] == "load":
        load(int(a[2]), a[3], a[4], float(a[5]), int(a[6]))
